// moyun-cli reminders through the real program on a copy of the shipped
// database.

#include "ContactsFixture.h"

#include "gateway/CliRunner.h"

#include <QFile>
#include <QTest>

namespace {

// Texts written as one, separated by '|'.
QStringList split(const char *text)
{
    // Parts are neither trimmed nor dropped when empty, so an argument made of a single blank
    // reaches the program as it is.
    return QString::fromUtf8(text).split(QLatin1Char('|'));
}

} // namespace

// Each case prepares the database through f.db, starts the program with --home set to the
// fixture's directory, and compares exit code and output. Settings reach the program only through
// the Config.ini written there.
class TestRemindersCli : public QObject
{
    Q_OBJECT

    ContactsFixture f;

    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("reminders")} + arguments);
    }
    void writeConfig(const QByteArray &text)
    {
        QFile file(f.home.file(QStringLiteral("Config.ini")));
        // A failed QVERIFY marks the test as failed but returns only from this helper, not from
        // its caller. Closing happens when file goes out of scope, so the text is on disk before
        // the program starts.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    void init()
    {
        f.reset();
        // Ids start at 1 again, which the expected output names, and CustomFieldDT2 is switched on
        // so that define accepts it.
        f.db.exec(
            QStringLiteral("DELETE FROM MYN_WakeDefine; DELETE FROM sqlite_sequence WHERE name = 'MYN_WakeDefine';"
                           "UPDATE MYN_ViewInfo SET Display = 1 WHERE FieldID = "
                           "(SELECT ID FROM MYN_CustomFields WHERE AFieldName = 'CustomFieldDT2')"));
        // Otherwise BirthdayRemind=0 from one case could silence the birthdays in the next.
        QFile::remove(f.home.file(QStringLiteral("Config.ini")));
    }

    void definitions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("lines");
        // Definition 1 is CustomFieldDT2.
        QTest::newRow("same field") << split("define|--field|customfielddt2|--content|再来") << 1
                                    << split("result=3 reason=same-field|选择的提醒字段已存在！");
        QTest::newRow("field switched off") << split("define|--field|CustomFieldDT3|--content|x") << 1
                                            << split("result=1 reason=no-field|请选择自定义字段！");
        QTest::newRow("no content") << split("define|--field|CustomFieldDT2|--content| ") << 1
                                    << split("result=2 reason=empty-content|请输入提醒内容！");
        QTest::newRow("delete") << split("delete|1") << 0 << split("result=0 id=1");
        QTest::newRow("delete what is not there")
            << split("delete|7") << 1 << split("result=5 reason=no-such-definition id=7|所选的自定义提醒已不存在！");
        QTest::newRow("no field") << split("define|--content|x") << 64 << QStringList();
        QTest::newRow("unknown action") << split("edit|1") << 64 << QStringList();
        // Stored dates may lack leading zeros, but --date insists on them.
        QTest::newRow("not a date") << split("--date|2026-6-1") << 64 << QStringList();
    }
    void definitions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, lines);
        // Every row starts with this definition in place. It's what the same-field row collides
        // with and what delete 1 removes.
        const CliRun added =
            cli({QStringLiteral("define"), QStringLiteral("--field"), QStringLiteral("CustomFieldDT2"),
                 QStringLiteral("--content"), QStringLiteral("续约"), QStringLiteral("--ignore-year")});
        QCOMPARE(added.lines(), QStringList{QStringLiteral("result=0 id=1")});
        const CliRun run = cli(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QCOMPARE(run.lines(), lines);
    }

    // One block per popup; BirthdayRemind=0 leaves the birthdays out.
    void announcesTheDay()
    {
        QCOMPARE(cli({QStringLiteral("define"), QStringLiteral("--field"), QStringLiteral("CustomFieldDT2"),
                      QStringLiteral("--content"), QStringLiteral("合同 续约"), QStringLiteral("--ignore-year"),
                      QStringLiteral("--show-send")})
                     .exitCode,
                 0);
        // Three contacts have their birthday on 1 June, two of them with the same mobile number,
        // so contacts=3 goes with one mobile and one phone. The custom date matches the last two
        // contacts, as the year is ignored.
        f.db.exec(QStringLiteral(
            "INSERT INTO MYN_ClientInfo (MobilePhone, Birthday, CustomFieldDT2) VALUES "
            "('13800138000', '1980-6-1', NULL), ('13800138000', '1990-06-01', NULL), ('03712345678', '1970-06-01', "
            "'2020-06-01'), ('13900139000', NULL, '2021-6-1')"));
        const QStringList birthdays{
            QStringLiteral("title=生日提醒"),      QStringLiteral("text=通讯录中有3个人过生日，需要发送生日祝福吗？"),
            QStringLiteral("mobiles=13800138000"), QStringLiteral("phones=03712345678"),
            QStringLiteral("contacts=3"),          QStringLiteral("link=yes")};
        // No caption was given to define, so the title is the field's own caption. Text containing
        // a blank is printed in quotes, unlike the birthday text above.
        const QStringList custom{QStringLiteral("title=自定义日期3"),   QStringLiteral("text=\"合同 续约\""),
                                 QStringLiteral("mobiles=13900139000"), QStringLiteral("phones=03712345678"),
                                 QStringLiteral("contacts=2"),          QStringLiteral("link=yes"),
                                 QStringLiteral("definition=1")};
        // A definition naming another column is left out, and said on stderr.
        f.db.exec(QStringLiteral("INSERT INTO MYN_WakeDefine (AFieldCaption, AFieldName, RemindContent, IgnoreYear) "
                                 "VALUES ('x', 'Birthday', 'y', 1)"));
        const CliRun run = cli({QStringLiteral("--date"), QStringLiteral("2026-06-01")});
        // A skipped definition doesn't make the run fail; the warning goes to stderr so that the
        // output holds only the notices.
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.err.contains(QStringLiteral("reminder definition 2 skipped")), qPrintable(run.err));
        // An empty line separates the popups, so two blocks mean one separator. The comparison of
        // lines that follows doesn't see it.
        QCOMPARE(run.out.split(QStringLiteral("\n\n")).size(), 2);
        QCOMPARE(run.lines(), birthdays + custom);
        // A day without any match prints nothing at all.
        QCOMPARE(cli({QStringLiteral("--date"), QStringLiteral("2026-06-02")}).out, QString());

        writeConfig("[SysOption]\r\nBirthdayRemind=0\r\n");
        QCOMPARE(cli({QStringLiteral("--date"), QStringLiteral("2026-06-01")}).lines(), custom);
    }
};

// Makes this test a console program of its own, with its own main().
QTEST_GUILESS_MAIN(TestRemindersCli)
#include "TestRemindersCli.moc"
