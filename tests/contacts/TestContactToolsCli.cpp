// moyun-cli contacts search, replace and dedupe through the real program on
// a copy of the shipped database.

#include "ContactsFixture.h"

#include "gateway/CliRunner.h"

#include <QTest>

// Checks the contacts commands end to end: cli() starts the program on the fixture's directory,
// and the tests compare the exit code and printed lines, then in part the table itself. Before
// each data row init() resets the tables and inserts the same four contacts, and the counts and
// names expected in the data tables follow from them. names() and f.count() read the database
// through the fixture's own connection after the program has ended, so they see what was really
// stored and not just what was reported.
class TestContactToolsCli : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // The --home option goes in front of the command word, so the program works on the same
    // database that f.db has open.
    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("contacts")} + arguments);
    }

    // No ID is given, so the database numbers the contacts in call order. The keep first and keep
    // last cases rely on that.
    void addContact(int group, const QString &name, const QString &mobile, const QString &company)
    {
        f.db.execute(QStringLiteral(
                         "INSERT INTO MYN_ClientInfo (GroupID, ClientName, MobilePhone, CompanyName) VALUES (?,?,?,?)"),
                     group, name, mobile, company);
    }

    QStringList names()
    {
        // Without ORDER BY the row order would be undefined, and toolsAnswer() compares the joined
        // names in exact order.
        Statement statement = f.db.prepare(QStringLiteral("SELECT ClientName FROM MYN_ClientInfo ORDER BY ID"));
        QStringList all;
        while (statement.step())
            all << statement.text(0);
        return all;
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init()
    {
        f.reset();
        // The ID is fixed at 1 because the contacts below and the --group arguments name it as a
        // literal.
        f.group(QStringLiteral("客户"), 0, 1);
        // The four contacts overlap on purpose: contacts 1, 2 and 4 share a mobile number, 1 and 3
        // share a company, 2 and 4 have no company, and groups 1, -1 and 0 are all in use.
        addContact(1, QStringLiteral("张三"), QStringLiteral("13800138000"), QStringLiteral("华信"));
        addContact(-1, QStringLiteral("李四"), QStringLiteral("13800138000"), QString());
        addContact(0, QStringLiteral("王五"), QStringLiteral("13900139000"), QStringLiteral("华信"));
        addContact(1, QStringLiteral("赵六"), QStringLiteral("13800138000"), QString());
    }

    void search_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("names"); // the first column of the rows, sorted
        // The three matches lie in groups 1 and -1, so a search without --group covers the whole
        // tree.
        QTest::newRow("root") << CliArgv("search|138") << "张三 李四 赵六";
        QTest::newRow("root by --group 0") << CliArgv("search|华信|--group|0") << "张三 王五";
        // No contact holds a percent sign, so finding both members of group 1 shows that % acts as
        // a wildcard.
        QTest::newRow("a group") << CliArgv("search|%|--group|1") << "张三 赵六";
        // The digit 1 occurs in all four mobile numbers, so it is the group that narrows the
        // result to one contact.
        QTest::newRow("未分组") << CliArgv("search|1|--group|-1") << "李四";
        // Finding nothing is a success: exit code 0, count=0 and still a header line.
        QTest::newRow("nothing found") << CliArgv("search|恒达") << "";
    }
    void search()
    {
        QFETCH(QStringList, arguments);
        // This local hides the method names() inside search(). The column in toolsAnswer() is
        // called namesAfter, which leaves the method callable there.
        QFETCH(QString, names);
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, 0);
        const QStringList lines = run.lines();
        // Splitting an empty text would otherwise give one empty name, and the expected count
        // would be 1 instead of 0.
        const QStringList expected = names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("result=0 count=%1").arg(expected.size()));
        QVERIFY(lines.value(1).startsWith(QStringLiteral("客户姓名\t性别\t手机号码\t")));
        QStringList found;
        for (const QString &line : lines.mid(2))
            found << line.section(QLatin1Char('\t'), 0, 0);
        // Both lists are sorted before comparing, as the test does not fix the order of the rows.
        found.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(found, sorted);
    }

    void toolsAnswer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("namesAfter");
        const QString all = QStringLiteral("张三 李四 王五 赵六");
        // The search box's prompt text counts as no text at all and is refused like an empty
        // search.
        QTest::newRow("search for the prompt") << CliArgv("search|输入查找内容") << 1 << "result=2 reason=empty-text"
                                               << "请输入查询内容！" << all;
        // The blanks around the new value are dropped, as the with= part shows. The two changed
        // contacts are 张三 and 王五.
        QTest::newRow("replace") << CliArgv("replace|--field|CompanyName|--find|华信|--with| 恒达 ") << 0
                                 << "result=0 field=CompanyName find=华信 with=恒达 changed=2"
                                 << "" << all;
        // A field may be given by its caption, and the answer still prints the column name. The
        // empty --with is a valid value that clears the field, unlike a missing --with, which is a
        // usage error.
        QTest::newRow("replace by caption with empty") << CliArgv("replace|--field|公司名称|--find|华信|--with|") << 0
                                                       << "result=0 field=CompanyName find=华信 with= changed=2"
                                                       << "" << all;
        // A single blank as search value stands for empty fields, here the companies of 李四 and 赵六.
        // A truly empty one is refused in the next row.
        QTest::newRow("replace the empty values") << CliArgv("replace|--field|CompanyName|--find| |--with|无") << 0
                                                  << "result=0 field=CompanyName find= with=无 changed=2"
                                                  << "" << all;
        QTest::newRow("replace, empty find")
            << CliArgv("replace|--field|CompanyName|--find||--with|x") << 1 << "result=2 reason=empty-find"
            << "请输入查找内容！" << all;
        QTest::newRow("replace, field not listed")
            << CliArgv("replace|--field|Remark|--find|a|--with|b") << 1 << "result=1 reason=no-such-field"
            << "" << all;
        // Without --yes the command just counts. Three contacts share a number and one would stay,
        // hence duplicates=2.
        QTest::newRow("dedupe counts only") << CliArgv("dedupe|--field|MobilePhone|--keep|last") << 0
                                            << "result=0 field=MobilePhone keep=last duplicates=2 deleted=0"
                                            << "nothing deleted: give --yes to delete 2 contacts" << all;
        // 赵六 has the highest ID of the three sharing the number and stays. 王五 has a number of his
        // own and is not affected.
        QTest::newRow("dedupe, keep last") << CliArgv("dedupe|--field|手机号码|--keep|last|--yes") << 0
                                           << "result=0 field=MobilePhone keep=last duplicates=2 deleted=2"
                                           << ""
                                           << "王五 赵六";
        QTest::newRow("dedupe, keep first") << CliArgv("dedupe|--field|MobilePhone|--keep|first|--yes") << 0
                                            << "result=0 field=MobilePhone keep=first duplicates=2 deleted=2"
                                            << ""
                                            << "张三 王五";
        // Of the two contacts at 华信 the earlier one, 张三, goes. 李四 and 赵六 both lack a company but
        // do not count as duplicates of each other.
        QTest::newRow("dedupe, empty companies kept") << CliArgv("dedupe|--field|CompanyName|--keep|last|--yes") << 0
                                                      << "result=0 field=CompanyName keep=last duplicates=1 deleted=1"
                                                      << ""
                                                      << "李四 王五 赵六";
        QTest::newRow("dedupe, nothing to delete") << CliArgv("dedupe|--field|ClientName|--keep|last|--yes") << 0
                                                   << "result=0 field=ClientName keep=last duplicates=0 deleted=0"
                                                   << "" << all;
        QTest::newRow("dedupe by Sex") << CliArgv("dedupe|--field|Sex|--keep|last|--yes") << 1
                                       << "result=1 reason=no-such-field"
                                       << "" << all;
    }
    void toolsAnswer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QFETCH(QString, message);
        QFETCH(QString, namesAfter);
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lines().value(0), firstLine);
        // value() gives an empty string when there is no second line, so an empty message in the
        // table also covers one-line output.
        QCOMPARE(run.lines().value(1), message);
        QCOMPARE(names().join(QLatin1Char(' ')), namesAfter);
    }

    // toolsAnswer() looks at the names alone, so this test reads the changed column itself: three
    // contacts get the new number and the fourth keeps its own.
    void replaceChangesValues()
    {
        QCOMPARE(cli(CliArgv("replace|--field|MobilePhone|--find|13800138000|--with|13700137000")).exitCode, 0);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE MobilePhone = '13700137000'")), 3);
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE MobilePhone = '13900139000'")), 1);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("search without text") << CliArgv("search");
        QTest::newRow("search, group not a number") << CliArgv("search|a|--group|x");
        QTest::newRow("replace without --with") << CliArgv("replace|--field|CompanyName|--find|a");
        QTest::newRow("dedupe, keep neither") << CliArgv("dedupe|--field|MobilePhone|--keep|middle");
        // Even with --yes nothing may be deleted here, because the contact to keep was not chosen.
        QTest::newRow("dedupe without --keep") << CliArgv("dedupe|--field|MobilePhone|--yes");
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const CliRun run = cli(arguments);
        // A malformed command line ends with 64 and prints nothing to standard output, whereas a
        // well-formed command that is refused ends with 1 and a result line.
        QCOMPARE(run.exitCode, 64);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith(QStringLiteral("moyun-cli contacts: ")));
        QCOMPARE(names().size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestContactToolsCli)
#include "TestContactToolsCli.moc"
