// moyun-cli groups and contacts through the real program on a copy of the
// shipped database.

#include "ContactsFixture.h"

#include "gateway/CliRunner.h"

#include "contacts/DisplayViews.h"

#include <QTest>

namespace {

// Arguments written as one text, separated by '|'.
QStringList argv(const char *text)
{
    // Empty parts are kept, so "add|" gives an action and an empty name, not a missing argument.
    // UTF-8 is needed for the Chinese names, and an argument cannot itself contain the separator.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

// Tests put groups, contacts and views in place through f, run one command in a separate process
// and compare its exit code and output. init() resets the fixture before each data row, so group
// IDs start again and a new group after 1 and 2 is always expected as 3.
class TestContactsCli : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    // The caller supplies the command word, since both groups and contacts are run through here.
    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path()} + arguments);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void printsTree()
    {
        // The root (0) and 未分组 (-1) appear although the group table is empty. A line is two blanks
        // per level, the name, a tab and the ID.
        QCOMPARE(cli({QStringLiteral("groups")}).lines(),
                 (QStringList{QStringLiteral("所有分组\t0"), QStringLiteral("  未分组\t-1")}));
        f.group(QStringLiteral("客户"), 0, 1);
        f.group(QStringLiteral("北京"), 1, 2);
        f.group(QStringLiteral("环甲"), 3, 4); // a cycle: 3 under 4 under 3
        f.group(QStringLiteral("环乙"), 4, 3);
        f.group(QStringLiteral("供应商"), 0, 5);
        const CliRun run = cli({QStringLiteral("groups")});
        QCOMPARE(run.exitCode, 0);
        // Groups 3 and 4 cannot be reached from the root and are left out without an error. 供应商 is
        // still listed, and 未分组 comes after the stored groups.
        QCOMPARE(run.lines(),
                 (QStringList{QStringLiteral("所有分组\t0"), QStringLiteral("  客户\t1"), QStringLiteral("    北京\t2"),
                              QStringLiteral("  供应商\t5"), QStringLiteral("  未分组\t-1")}));
    }

    // A row gives the arguments after "groups" and the first two output lines. For refusals the
    // exit code is 1 and the reason is told by the number after result=, while 64 marks a command
    // line that could not be understood.
    void groupOperations_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("message");
        // The database holds 客户(1) > 北京(2) with a contact in 北京 and in -1.
        QTest::newRow("add under root") << argv("add|供应商") << 0 << "result=0 id=3 name=供应商 parent=0"
                                        << "";
        QTest::newRow("add under a group") << argv("add|海淀|--parent|2") << 0 << "result=0 id=3 name=海淀 parent=2"
                                           << "";
        // A name with blanks or quotes is printed in quotes with backslashes before the inner
        // ones, so the line can still be split into key=value parts.
        QTest::newRow("add quoted name") << argv("add|A \"B\"") << 0 << "result=0 id=3 name=\"A \\\"B\\\"\" parent=0"
                                         << "";
        // The -1 has to be read as the value of --parent and not as another option, so the answer
        // is a refusal with code 1 and not a usage error.
        QTest::newRow("add under ungrouped") << argv("add|x|--parent|-1") << 1 << "result=1 reason=no-such-parent"
                                             << "";
        // The existing 北京 lies under 客户, not under the root, so a name must be unique in the whole
        // tree and not just among its siblings.
        QTest::newRow("add same name") << argv("add|北京|--parent|0") << 1 << "result=3 reason=same-name"
                                       << "存在同名分组，请重新输入！";
        QTest::newRow("add empty name") << argv("add|") << 1 << "result=2 reason=empty-name"
                                        << "";
        // 客户 has no contacts of its own. The subgroup 北京 is reason enough to refuse.
        QTest::newRow("delete with subgroups") << argv("delete|1") << 1 << "result=6 reason=has-subgroups id=1"
                                               << "【客户】分组下有子分组，请先删除子分组！";
        // Without --members the command makes no choice about the contacts. It refuses and reports
        // how many there are.
        QTest::newRow("delete with members") << argv("delete|2") << 1 << "result=7 reason=has-members id=2 members=1"
                                             << "";
        QTest::newRow("delete members too")
            << argv("delete|2|--members|delete") << 0 << "result=0 id=2 name=北京 members=1 action=deleted"
            << "";
        QTest::newRow("delete, members ungrouped")
            << argv("delete|2|--members|ungroup") << 0 << "result=0 id=2 name=北京 members=1 action=ungrouped"
            << "";
        QTest::newRow("delete root") << argv("delete|0") << 1 << "result=4 reason=fixed-group id=0"
                                     << "";
        QTest::newRow("delete missing") << argv("delete|42") << 1 << "result=5 reason=no-such-group id=42"
                                        << "";
        // 未分组 cannot be a parent, but it can be emptied, which removes 李四. The root is refused for
        // both delete and empty.
        QTest::newRow("empty ungrouped") << argv("empty|-1") << 0 << "result=0 id=-1 deleted=1"
                                         << "";
        QTest::newRow("empty root") << argv("empty|0") << 1 << "result=4 reason=fixed-group id=0"
                                    << "";
        QTest::newRow("bad members option") << argv("delete|2|--members|keep") << 64 << ""
                                            << "";
        QTest::newRow("no ID") << argv("empty|x") << 64 << ""
                               << "";
        QTest::newRow("unknown action") << argv("rename|1") << 64 << ""
                                        << "";
    }
    void groupOperations()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        QFETCH(QString, message);
        // The IDs are fixed because the data rows name groups 1 and 2 as literals.
        f.group(QStringLiteral("客户"), 0, 1);
        f.group(QStringLiteral("北京"), 1, 2);
        f.client(2, QStringLiteral("张三"));
        f.client(-1, QStringLiteral("李四"));
        const CliRun run = cli(QStringList{QStringLiteral("groups")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        // value() gives an empty string for a missing line, so the usage errors, which print no
        // result line, can be compared in the same way.
        QCOMPARE(run.lines().value(0), firstLine);
        QCOMPARE(run.lines().value(1), message);
        if (exitCode == 64)
            QVERIFY(!run.err.isEmpty());
        // Refusals change nothing.
        if (exitCode != 0) {
            // Two groups and two contacts were inserted above, and after any nonzero exit code
            // both pairs must still be there.
            QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_GroupInfo")), 2);
            QCOMPARE(f.count(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")), 2);
        }
        // 张三 joins 李四 in -1, which makes two.
        if (arguments.contains(QStringLiteral("ungroup")))
            QCOMPARE(f.membersIn(GroupTable::Contacts, -1), 2);
    }

    void contactsInViewColumns()
    {
        f.group(QStringLiteral("客户"), 0, 1);
        f.group(QStringLiteral("北京"), 1, 2);
        // The blanks around the name and the line break and tab in the remark are there to test
        // the output: a raw break or tab would split one contact over several lines or cells.
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID, ClientName, MobilePhone, Birthday, Remark) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     2, QStringLiteral(" 张三 "), QStringLiteral("13800138000"), QStringLiteral("1980-05-01"),
                     QStringLiteral("第一行\n第二行\t末"));
        f.db.execute(QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID, ClientName, MobilePhone) VALUES (?, ?, ?)"),
                     1, QStringLiteral("李四"), QStringLiteral("13900139000"));
        // These two contacts lie outside group 1 and must not turn up in the first query.
        f.client(-1, QStringLiteral("王五"));
        f.client(0, QStringLiteral("赵六"));

        CliRun run = cli(
            {QStringLiteral("contacts"), QStringLiteral("--group"), QStringLiteral("1"), QStringLiteral("--children")});
        QCOMPARE(run.exitCode, 0);
        QStringList lines = run.lines();
        // One header line, then 李四 from group 1 and 张三 from its subgroup 2.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).split(QLatin1Char('\t')).size(), 13);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("客户姓名\t性别\t手机号码\t")));
        QStringList rows = lines.mid(1); // in query order, which the test does not fix
        // Sorting goes by code point, so 张 (U+5F20) comes before 李 (U+674E) and 张三 is at index 0.
        rows.sort();
        // Empty fields keep their place: twelve tabs separate the thirteen columns. The name is
        // trimmed, and the break and tab are written as \\n and \\t.
        QCOMPARE(rows.at(0), QStringLiteral("张三\t\t13800138000\t\t1980-05-01\t\t\t\t\t\t\t\t第一行\\n第二行\\t末"));
        QVERIFY(rows.at(1).startsWith(QStringLiteral("李四\t")));

        // Without --group: the root's own contacts; the root with children: all.
        QCOMPARE(
            cli({QStringLiteral("contacts")}).lines().mid(1).join(QLatin1Char('|')).section(QLatin1Char('\t'), 0, 0),
            QStringLiteral("赵六"));
        lines = cli({QStringLiteral("contacts"), QStringLiteral("--children"), QStringLiteral("--sort"),
                     QStringLiteral("MobilePhone"), QStringLiteral("--desc")})
                    .lines();
        // The header and four contacts: from the root, --children also takes in 未分组.
        QCOMPARE(lines.size(), 5);
        // Descending by number puts 139... before 138..., and the contacts without a number come
        // after both.
        QVERIFY(lines.at(1).startsWith(QStringLiteral("李四\t")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("张三\t")));
    }

    void contactsOfAnotherView()
    {
        QCOMPARE(CreateView(f.db, QStringLiteral("号码")), CreateViewResult::Created);
        const QString name = QStringLiteral("号码");
        QList<int> shown;
        QList<int> hidden;
        // The conditional picks the list that the row ID is appended to, so just the two named
        // columns end up shown.
        for (const ViewFieldItem &item : ViewFieldItems(f.db, name, true))
            (item.caption == QStringLiteral("手机号码") || item.caption == QStringLiteral("客户姓名") ? shown : hidden)
                << item.viewRowId;
        // The reversal puts 手机号码 ahead of 客户姓名, the opposite of the default view, so the header
        // shows that the saved order is used.
        std::reverse(shown.begin(), shown.end());
        SaveViewOrder(f.db, name, hidden, shown);
        // Sorted by pinyin (qian before sun), not by code point (孙 U+5B59
        // before 钱 U+94B1).
        f.client(0, QStringLiteral("孙八"));
        // 钱七 is inserted second but expected first, so plain insertion order could not pass for a
        // sorted result.
        f.client(0, QStringLiteral("钱七"));

        CliRun run = cli({QStringLiteral("contacts"), QStringLiteral("--view"), name, QStringLiteral("--sort"),
                          QStringLiteral("客户姓名")});
        QCOMPARE(run.exitCode, 0);
        // Neither contact has a number, so their lines start with a tab after an empty first cell.
        QCOMPARE(run.lines(), (QStringList{QStringLiteral("手机号码\t客户姓名"), QStringLiteral("\t钱七"),
                                           QStringLiteral("\t孙八")}));

        // Without --view: the current view of Config.ini.
        QVERIFY(WriteCurrentViewName(name));
        QCOMPARE(cli({QStringLiteral("contacts")}).lines().value(0), QStringLiteral("手机号码\t客户姓名"));
        // The current view is a setting outside the database, so the default is put back for the
        // functions that run later.
        QVERIFY(WriteCurrentViewName(kDefaultViewName));
    }

    void contactsRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        // The command line is valid but names a view that does not exist, hence 1 and not 64 as in
        // the other rows.
        QTest::newRow("unknown view") << argv("--view|无此视图") << 1;
        QTest::newRow("unknown sort column") << argv("--sort|Salary") << 64;
        // The sort argument must be a known column name. Text that merely starts with one is
        // refused, and the test then checks that the table still exists.
        QTest::newRow("sort expression") << argv("--sort|ClientName; DROP TABLE MYN_ClientInfo") << 64;
        QTest::newRow("desc without sort") << argv("--desc") << 64;
        QTest::newRow("group not a number") << argv("--group|abc") << 64;
        QTest::newRow("stray argument") << argv("extra") << 64;
    }
    void contactsRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        const CliRun run = cli(QStringList{QStringLiteral("contacts")} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        // Even the unknown view is noticed before a header is printed, so a script reading
        // standard output gets nothing.
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.startsWith(QStringLiteral("moyun-cli contacts: ")));
        QVERIFY(f.db.tableExists(QStringLiteral("MYN_ClientInfo")));
    }
};

QTEST_GUILESS_MAIN(TestContactsCli)
#include "TestContactsCli.moc"
