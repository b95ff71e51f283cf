// moyun-cli contacts add and contacts edit through the real program on a
// copy of the shipped database: the editor's rules, refusals and warnings.

#include "ContactsFixture.h"

#include "gateway/CliRunner.h"

#include <QMap>
#include <QTest>

namespace {

// Arguments written as one text, separated by '|'.
QStringList argv(const char *text)
{
    // Empty parts and blanks survive the split, so "ClientName=   " reaches the program with its
    // three blanks. A value that itself holds '|' cannot be written this way; such a list has to
    // be built by hand.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

// The stored row the command prints after its result line and warnings.
QMap<QString, QString> printedRow(const CliRun &run)
{
    // Keyed by column name, so the printed order is lost and a test looks up just the columns it
    // cares about.
    QMap<QString, QString> row;
    for (const QString &line : run.out.split(QLatin1Char('\n'))) {
        // Only the first tab separates name from value, so later tabs stay in the value. The
        // result line and the warnings have no tab, give -1 and are passed over, as is a line that
        // starts with a tab.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab > 0)
            row.insert(line.left(tab), line.mid(tab + 1));
    }
    return row;
}

} // namespace

// Every test starts from the state that init() resets, and several depend on it: the first added
// contact gets ID 1, and a refused command must leave the table with 0 rows. Results are checked
// twice where it matters, in the printed row and in the database itself.
class TestContactEditCli : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // Puts --home with the fixture's folder in front of the arguments, so the program opens the
    // copied database. Tests pass only what follows "contacts", such as "add" or "edit".
    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("contacts")} + arguments);
    }
    // Reads through the fixture's own connection instead of the program's output, which lets a
    // test tell a null from an empty text. The column name is pasted into the SQL and must be a
    // literal from the test; only the ID is bound.
    QVariant stored(qint64 id, const char *column)
    {
        return f.db.queryValue(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                                   QStringLiteral(" FROM MYN_ClientInfo WHERE ID = ?"),
                               id);
    }

private slots:
    // When this check fails, Qt Test runs none of the test functions. init() runs before each of
    // them and also before each data row of refusals().
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void addsAsTheEditorDoes()
    {
        f.group(QStringLiteral("客户"), 0, 3);
        // One command exercises several rules: blanks around the name, a field name in other
        // letter case, and values derived from the ID. In 11010519491231002X the digits 19491231
        // give the birthday 1949-12-31, and the 17th digit, 2, is even, which gives 女.
        const CliRun run =
            cli(argv("add|ClientName=  李明 |mobilephone=13800138000|ClientNationalID=11010519491231002X|"
                     "IsCnCalendar=1|CustomFieldInt2=7|CustomFieldBL1=是"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 id=1"));
        const QMap<QString, QString> row = printedRow(run);
        QCOMPARE(row.value(QStringLiteral("ClientName")), QStringLiteral("李明"));
        QCOMPARE(row.value(QStringLiteral("Sex")), QStringLiteral("女"));
        QCOMPARE(row.value(QStringLiteral("Birthday")), QStringLiteral("1949-12-31"));
        QCOMPARE(row.value(QStringLiteral("IsCnCalendar")), QStringLiteral("1"));
        // Nobody passed this text: it is worked out from the birthday found in the ID, because
        // IsCnCalendar=1 asks for the lunar date.
        QCOMPARE(row.value(QStringLiteral("CnCalendar")), QStringLiteral("冬月十二"));
        QCOMPARE(row.value(QStringLiteral("GroupID")), QStringLiteral("3")); // the first group, as the window
        QCOMPARE(row.value(QStringLiteral("CustomFieldInt2")), QStringLiteral("7"));
        QCOMPARE(row.value(QStringLiteral("CustomFieldBL1")), QStringLiteral("1"));
        // The command prints the whole row, one line per column of the table, not just the fields
        // that were given.
        QCOMPARE(row.size(), f.db.columnNames(QStringLiteral("MYN_ClientInfo")).size());
        QCOMPARE(stored(1, "CnCalendar").toString(), QStringLiteral("冬月十二"));
        QCOMPARE(stored(1, "CompanyName"), QVariant(QString())); // empty text, not null
    }

    void refusals_data()
    {
        // Exit code 1 means that the command was understood but the contact refused: a result line
        // and a message on standard output. Exit code 64 means that the arguments themselves are
        // wrong: nothing on standard output, hence the empty texts in those rows.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << argv("add|MobilePhone=13800138000") << 1
                                 << "result=1 reason=empty-name field=ClientName value="
                                 << "请输入客户姓名！";
        // The refused value is echoed as it was typed, before trimming, and put in quotes so that
        // the blanks can be seen.
        QTest::newRow("name of blanks") << argv("add|ClientName=   |MobilePhone=13800138000") << 1
                                        << "result=1 reason=empty-name field=ClientName value=\"   \""
                                        << "请输入客户姓名！";
        QTest::newRow("no mobile") << argv("add|ClientName=甲") << 1
                                   << "result=2 reason=empty-mobile field=MobilePhone value="
                                   << "请输入手机号码！";
        // Ten digits, one short of a mobile number.
        QTest::newRow("bad mobile") << argv("add|ClientName=甲|MobilePhone=1380013800") << 1
                                    << "result=3 reason=bad-mobile field=MobilePhone value=1380013800"
                                    << "请输入正确手机号码！";
        QTest::newRow("bad sex") << argv("add|ClientName=甲|MobilePhone=13800138000|Sex=男性") << 1
                                 << "result=5 reason=bad-sex field=Sex value=男性"
                                 << "性别只能是“男”、“女”或空！";
        QTest::newRow("no such group") << argv("add|ClientName=甲|MobilePhone=13800138000|GroupID=0") << 1
                                       << "result=6 reason=no-such-group field=GroupID value=0"
                                       << "所选分组不存在！";
        QTest::newRow("bad number") << argv("add|ClientName=甲|MobilePhone=13800138000|CustomFieldInt0=1.5") << 1
                                    << "result=7 reason=bad-number field=CustomFieldInt0 value=1.5"
                                    << "数字字段只能填写整数！";
        QTest::newRow("edit a missing contact")
            << argv("edit|42|Remark=x") << 1 << "result=4 reason=no-such-client id=42"
            << "该客户信息已不存在（可能已被删除），无法保存！";
        // This row and several below also lack a mobile number, which alone would give result=2.
        // Code 64 is still expected, so the arguments are checked before the editor's rules.
        QTest::newRow("unknown field") << argv("add|ClientName=甲|Salary=1") << 64 << ""
                                       << "";
        QTest::newRow("ID by hand") << argv("add|ID=5|ClientName=甲") << 64 << ""
                                    << "";
        QTest::newRow("lunar text by hand") << argv("add|CnCalendar=正月初一") << 64 << ""
                                            << "";
        QTest::newRow("no equals sign") << argv("add|ClientName") << 64 << ""
                                        << "";
        // Field names are compared without regard to case, so ClientName and clientname are the
        // same field given twice.
        QTest::newRow("field twice") << argv("add|ClientName=甲|clientname=乙") << 64 << ""
                                     << "";
        QTest::newRow("check box not yes or no") << argv("add|ClientName=甲|IsCnCalendar=maybe") << 64 << ""
                                                 << "";
        QTest::newRow("edit without ID") << argv("edit|ClientName=甲") << 64 << ""
                                         << "";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QFETCH(QString, message);
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        // value() returns an empty text beyond the end of the list, so the same two comparisons
        // serve the rows with code 64. The size check after them proves that nothing was printed
        // there, and that a refusal prints no contact row.
        QCOMPARE(run.lines().value(0), firstLine);
        QCOMPARE(run.lines().value(1), message);
        QCOMPARE(run.lines().size(), exitCode == 64 ? 0 : 2);
        if (exitCode == 64)
            QVERIFY(run.err.startsWith(QStringLiteral("moyun-cli contacts ")));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 0);
    }

    void editChangesOnlyTheNamedBoxes()
    {
        f.group(QStringLiteral("客户"), 0, 2);
        f.db.exec(QStringLiteral("INSERT INTO MYN_ClientInfo (ID, GroupID, ClientName, MobilePhone, CompanyName, "
                                 "CustomFieldStr5, CustomFieldDT5) VALUES (7, 2, '张三', '13800138000', '墨云', 's', "
                                 "'2020-03-04')"));
        // A given birthday wins over the national ID's; the sex still follows the ID.
        CliRun run = cli(argv("edit|7|ClientNationalID=320311770706001|Birthday=1977-07-08|Remark=新"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 id=7"));
        QMap<QString, QString> row = printedRow(run);
        // The 15-digit ID holds 770706, that is 1977-07-06, two days before the birthday given, so
        // the result shows which one won. Its last digit, 1, is odd and gives 男 below.
        QCOMPARE(row.value(QStringLiteral("Birthday")), QStringLiteral("1977-07-08"));
        QCOMPARE(row.value(QStringLiteral("Sex")), QStringLiteral("男"));
        QCOMPARE(row.value(QStringLiteral("CompanyName")), QStringLiteral("墨云"));
        QCOMPARE(row.value(QStringLiteral("CustomFieldStr5")), QStringLiteral("s"));
        QCOMPARE(row.value(QStringLiteral("CustomFieldDT5")), QStringLiteral("2020-03-04"));
        QCOMPARE(row.value(QStringLiteral("GroupID")), QStringLiteral("2"));
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 1);

        // Warnings: an ID without a real date (the birthday is emptied), a
        // lunar birthday the table does not cover, a wrong check character,
        // an unreadable date. Each is said, and the contact is still saved.
        run = cli(argv("edit|7|ClientNationalID=110105491331002|Remark=二"));
        QCOMPARE(run.exitCode, 0);
        // The six birthday digits of this ID are 491331: month 13 does not exist. The birthday
        // stored by the edit before is therefore cleared, not kept.
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 id=7 warnings=bad-national-id"));
        QCOMPARE(run.lines().value(1), QStringLiteral("warning: 身份证格式错误！"));
        QVERIFY(stored(7, "Birthday").isNull());
        QCOMPARE(stored(7, "Remark").toString(), QStringLiteral("二"));

        // Three warnings at once. The same ID ending in X was accepted without one in
        // addsAsTheEditorDoes(), so the final 0 is the wrong check character, and 1899 lies before
        // the lunar table.
        run = cli(argv("edit|7|Birthday=1899-01-01|IsCnCalendar=1|ClientNationalID=110105194912310020|"
                       "CustomFieldDT5=明天"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines().value(0),
                 QStringLiteral("result=0 id=7 warnings=unreadable-date,wrong-check-char,lunar-out-of-range"));
        QVERIFY(run.lines().value(3).contains(QStringLiteral("1901")));
        row = printedRow(run);
        QCOMPARE(row.value(QStringLiteral("Birthday")), QStringLiteral("1899-01-01"));
        QCOMPARE(row.value(QStringLiteral("CnCalendar")), QString());
        // The unreadable text replaces the earlier 2020-03-04 with null; the old date does not
        // stay behind.
        QVERIFY(stored(7, "CustomFieldDT5").isNull());
        QCOMPARE(stored(7, "ClientNationalID").toString(), QStringLiteral("110105194912310020"));
    }

    void hostileTextsRoundTrip()
    {
        // Quotes of both kinds, LIKE wildcards, a piece of SQL, and an equals sign, which must
        // split the argument only at its first occurrence.
        const QStringList texts{QStringLiteral("O'Brien \"Bob\""), QStringLiteral("50%_[a-z]"),
                                QStringLiteral("x'); DROP TABLE MYN_ClientInfo; --"), QStringLiteral("a=b")};
        // Counts along with the IDs the database hands out, 1 to 4, which holds because init() has
        // emptied the table.
        qint64 id = 0;
        for (const QString &text : texts) {
            const CliRun run = cli({QStringLiteral("add"), QStringLiteral("ClientName=") + text,
                                    QStringLiteral("MobilePhone=13800138000"), QStringLiteral("Remark=") + text});
            QCOMPARE(run.exitCode, 0);
            ++id;
            QCOMPARE(printedRow(run).value(QStringLiteral("Remark")), text);
            QCOMPARE(stored(id, "ClientName").toString(), text);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), int(texts.size()));
    }
};

QTEST_GUILESS_MAIN(TestContactEditCli)
#include "TestContactEditCli.moc"
