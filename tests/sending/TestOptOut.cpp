// The opt-out list: replies that put a number on it or take it off, fetched
// from the gateway simulator over TCP; sends that leave listed numbers out;
// the list's file import and export; moyun-cli optout.

#include "SendingFixture.h"

#include "gateway/CliRunner.h"

#include "platform/TextCodec.h"
#include "sending/Inbox.h"
#include "sending/OptOut.h"
#include "sending/RecipientList.h"
#include "sending/Resend.h"
#include "sending/SmsSender.h"

#include <QFile>
#include <QTest>

// Follows a number through the opt-out list: how a reply is classified, how the number is
// normalised, and how the list then changes what is sent. The early tests check the text functions
// by themselves with data tables. The later ones fetch replies from the simulator, or enter
// numbers directly, and look at the list, the boxes and the numbers that were submitted. All work
// on one fixture that is reset before each test, and the command line test points the tool at the
// fixture's home folder.
class TestOptOut : public QObject
{
    Q_OBJECT

    SendingFixture f;

    // The numbers are sorted as text, so a test can compare the whole list without depending on
    // the order in which OptOutEntries returns it.
    QStringList listed()
    {
        QStringList numbers;
        for (const OptOutEntry &entry : OptOutEntries(f.db))
            numbers << entry.number;
        numbers.sort();
        return numbers;
    }
    SendResult send(const QStringList &mobiles, const QStringList &phones,
                    const QString &text = QStringLiteral("周末特惠"))
    {
        RecipientList mobileList, phsList;
        mobileList.assign(mobiles, true);
        phsList.assign(phones, true);
        MessageOptions options;
        options.text = text;
        AccountLimits limits;
        limits.balancePoints = 100000;
        limits.mobilePageChars = 70;
        SmsSender sender(f.db, f.api);
        // The limits are captured by value and copied into the account, so the callback works with
        // the same figures that were passed to send() directly.
        return sender.send(mobileList, phsList, options, limits, {}, [this, limits](SendAccount &account) {
            account.name = f.account;
            account.password = f.password;
            account.limits = limits;
            return true;
        });
    }
    // Joins the numbers of all submits in their order, so a test need not know over how many
    // requests a send was spread.
    QStringList submittedNumbers()
    {
        QStringList numbers;
        for (const SimJournalEntry &entry : f.submits())
            numbers += entry.fields.value(QStringLiteral("numbers")).toVariant().toStringList();
        return numbers;
    }
    // Puts the fixture's home folder and the optout command before the given arguments. An empty
    // list therefore runs optout with no subcommand.
    CliRun cli(const QStringList &arguments)
    {
        return runCli(QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("optout")} + arguments);
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    // Also runs before every row of a data table, so each test starts with the fixture reset.
    void init() { f.reset(); }

    void classifiesReplies_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("intent");
        // The intents are kept as int, so the enum need not be registered with Qt's type system to
        // be used in a table column.
        const int out = int(ReplyIntent::OptOut), in = int(ReplyIntent::OptIn), none = int(ReplyIntent::None);
        QTest::newRow("TD") << QStringLiteral("TD") << out;
        QTest::newRow("lower case") << QStringLiteral("td") << out;
        QTest::newRow("full-width") << QStringLiteral("ＴＤ") << out;
        // A single T counts when it is all that remains after blanks and punctuation are dropped.
        // The rows with a T-shirt and with TD123 show that a mere beginning does not.
        QTest::newRow("T with a full stop") << QStringLiteral(" t。") << out;
        QTest::newRow("退订 with punctuation") << QStringLiteral("【退订】！") << out;
        // The text contains 订阅, which by itself means the opposite. Replies have to be matched as
        // a whole, or this one would put the number back.
        QTest::newRow("取消订阅 with an emoji") << QStringLiteral("取消订阅🙏") << out;
        QTest::newRow("订阅") << QStringLiteral("订阅") << in;
        QTest::newRow("恢复") << QStringLiteral(" 恢复！") << in;
        QTest::newRow("a T-shirt is no opt-out") << QStringLiteral("T恤到货了") << none;
        // A further word makes it an ordinary message, even when the first word by itself would
        // opt out.
        QTest::newRow("more words") << QStringLiteral("退订 谢谢") << none;
        QTest::newRow("a negation") << QStringLiteral("不要退订") << none;
        QTest::newRow("TD and digits") << QStringLiteral("TD123") << none;
        // Nothing is left once the punctuation is dropped, and an empty remainder must not match
        // any keyword.
        QTest::newRow("punctuation only") << QStringLiteral("。。") << none;
        QTest::newRow("empty") << QString() << none;
    }
    void classifiesReplies()
    {
        QFETCH(QString, text);
        QFETCH(int, intent);
        QCOMPARE(int(ClassifyReply(text)), intent);
    }

    void numbersLoseTheCountryPrefixAndGroupBreaks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("listed");
        QTest::newRow("+86") << QStringLiteral("+8613800138000") << QStringLiteral("13800138000");
        QTest::newRow("0086") << QStringLiteral("008613800138000") << QStringLiteral("13800138000");
        QTest::newRow("86") << QStringLiteral("8613800138000") << QStringLiteral("13800138000");
        QTest::newRow("plain, blanks around") << QStringLiteral(" 13800138000 ") << QStringLiteral("13800138000");
        // The leading 0 belongs to the area code and is no country prefix, so the number stays
        // whole.
        QTest::newRow("a PHS number stays") << QStringLiteral("03712345678") << QStringLiteral("03712345678");
        // Written in groups, as address books give numbers.
        QTest::newRow("blanks inside") << QStringLiteral("138 0013 8000") << QStringLiteral("13800138000");
        QTest::newRow("hyphens inside") << QStringLiteral("138-0013-8000") << QStringLiteral("13800138000");
        // The blank and the dash here are the full-width forms from Chinese text, and they count
        // as group breaks like the plain ones.
        QTest::newRow("full-width blanks, dashes")
            << QStringLiteral("138　0013－8000") << QStringLiteral("13800138000");
        QTest::newRow("+86 in groups") << QStringLiteral("+86 138-0013-8000") << QStringLiteral("13800138000");
        // Several break characters in a row, here blank, hyphen and blank, are dropped together.
        QTest::newRow("PHS with its area code apart")
            << QStringLiteral("0371 - 2345678") << QStringLiteral("03712345678");
        // Anything else stays as it was written, and so no number.
        QTest::newRow("letter among the groups") << QStringLiteral("138 0013 800a") << QStringLiteral("138 0013 800a");
        QTest::newRow("leading hyphen") << QStringLiteral("-13800138000") << QStringLiteral("-13800138000");
        QTest::newRow("trailing hyphen") << QStringLiteral("13800138000-") << QStringLiteral("13800138000-");
        QTest::newRow("blank after +") << QStringLiteral("+ 8613800138000") << QStringLiteral("+ 8613800138000");
        // A comma is no group break. If it were dropped, two numbers would run together into one
        // of 22 digits.
        QTest::newRow("two numbers") << QStringLiteral("13800138000, 13900139000")
                                     << QStringLiteral("13800138000, 13900139000");
        // The 86 is removed only when a mobile number follows. What follows here is a PHS number,
        // so the digits are left alone.
        QTest::newRow("86 and no mobile stays") << QStringLiteral("8603712345678") << QStringLiteral("8603712345678");
    }
    void numbersLoseTheCountryPrefixAndGroupBreaks()
    {
        QFETCH(QString, number);
        QFETCH(QString, listed);
        QCOMPARE(OptOutNumber(number), listed);
    }

    void hintIsAppendedOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("sent");
        // The blanks around the text go first, so the hint follows the last character directly.
        QTest::newRow("appended") << QStringLiteral(" 周末特惠 ") << QStringLiteral("回T退订")
                                  << QStringLiteral("周末特惠回T退订");
        QTest::newRow("there already") << QStringLiteral("周末特惠回T退订") << QStringLiteral("回T退订")
                                       << QStringLiteral("周末特惠回T退订");
        // Blank text gives an empty result and not the hint alone, so an empty message is not
        // turned into one that could be sent.
        QTest::newRow("empty text stays empty") << QStringLiteral("  ") << QStringLiteral("回T退订") << QString();
        QTest::newRow("no hint") << QStringLiteral("周末特惠") << QString() << QStringLiteral("周末特惠");
    }
    void hintIsAppendedOnce()
    {
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QString, sent);
        QCOMPARE(WithOptOutHint(text, hint), sent);
    }

    void receivedRepliesChangeTheList()
    {
        const QString time = QStringLiteral("20250301101500");
        f.sim.addInboxMessage(f.account, {QStringLiteral("TD"), time, QStringLiteral("13800000001")});
        f.sim.addInboxMessage(f.account, {QStringLiteral("T恤到货了"), time, QStringLiteral("13800000002")});
        // The sender is given with its country prefix and must be listed without it. Otherwise a
        // later send to the plain number would not find it.
        f.sim.addInboxMessage(f.account, {QStringLiteral("退订！"), time, QStringLiteral("+8613800000003")});
        f.sim.addInboxMessage(f.account, {QStringLiteral("取消订阅"), time, QStringLiteral("13800000004")});
        ReceiveResult result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        QCOMPARE(result.stored, 4);
        QCOMPARE(f.rows(Box::In), 4); // every reply stays in the inbox too
        QCOMPARE(listed(), (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000003"),
                                        QStringLiteral("13800000004")}));
        const std::vector<OptOutEntry> entries = OptOutEntries(f.db);
        // The entry takes the time of the reply, changed from the gateway's fourteen digits to the
        // form with separators. All replies carry the same time, so it does not matter which entry
        // is in front.
        QCOMPARE(entries.front().time, QStringLiteral("2025-03-01 10:15:00"));

        // 订阅 from a listed number takes it off; from another it changes nothing.
        f.sim.addInboxMessage(f.account, {QStringLiteral("订阅"), time, QStringLiteral("13800000001")});
        // This number was never listed. The reply is stored as usual, and the missing entry is no
        // error.
        f.sim.addInboxMessage(f.account, {QStringLiteral("恢复"), time, QStringLiteral("13800000009")});
        result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        // Counts this fetch only: the four messages from before are not delivered again.
        QCOMPARE(result.stored, 2);
        QCOMPARE(listed(), (QStringList{QStringLiteral("13800000003"), QStringLiteral("13800000004")}));
    }

    void sendsLeaveListedNumbersOut()
    {
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000002"), QStringLiteral("2025-01-01 00:00:00")));
        QVERIFY(AddOptOut(f.db, QStringLiteral("03712345678"), QStringLiteral("2025-01-01 00:00:00")));
        const qint64 balance = f.sim.account(f.account)->balancePoints;
        const SendResult result =
            send({QStringLiteral("13800000001"), QStringLiteral("13800000002"), QStringLiteral("13800000003")},
                 {QStringLiteral("03712345678")});
        QVERIFY(result.ran());
        // One mobile and one PHS number are left out, so the count covers both kinds, and numbers
        // counts only those that remain.
        QCOMPARE(result.optedOut, 2);
        QCOMPARE(result.numbers, 2);
        QCOMPARE(submittedNumbers(), (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
        // 20 points for two numbers of one page each means 10 points a page. Nothing is charged
        // for the two numbers left out.
        QCOMPARE(f.sim.account(f.account)->balancePoints, balance - 20); // two numbers, one page each
        // The numbers left out must not be filed as recipients either, or a later resend of the
        // row would find them there.
        QCOMPARE(f.db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ViceTableRecord WHERE MobilePhone IN "
                                                "('13800000002','03712345678')"))
                     .toInt(),
                 0);
        QVERIFY2(result.summary().contains(QStringLiteral("已退订的 2 个号码没有发送。")),
                 qPrintable(result.summary()));
    }

    void aSendToListedNumbersOnlySendsNothing()
    {
        // An empty time is accepted for an entry made by hand.
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000001"), QString()));
        const SendResult result = send({QStringLiteral("13800000001")}, {});
        // With nobody left, the send is refused before anything is filed or submitted, and the
        // checks below find all three boxes and the journal empty.
        QCOMPARE(result.refusal.check, SendCheck::AllOptedOut);
        QCOMPARE(result.refusal.message, QStringLiteral("所选的 1 个号码都已退订，没有可发送的号码。"));
        QCOMPARE(f.submits().size(), 0);
        QCOMPARE(f.rows(Box::Out) + f.rows(Box::Sent) + f.rows(Box::Failed), 0);
    }

    void resendsLeaveListedNumbersOut()
    {
        const QString sign = QStringLiteral("{A1}");
        // The first row reaches its three numbers through the sign, the second further down holds
        // its only number itself. The two ways of storing recipients must both be checked against
        // the list.
        f.db.execute(QStringLiteral("INSERT INTO MYN_FailedBox(ArticleCount,SmsContent,SendTime,ViceTableSign) "
                                    "VALUES(3,'补发','2025-01-01 10:00:00',?)"),
                     sign);
        for (const char *number : {"13800000001", "13800000002", "13800000003"})
            f.db.execute(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"), sign,
                         QString::fromLatin1(number));
        f.db.execute(QStringLiteral("INSERT INTO MYN_FailedBox(ArticleCount,MobilePhone,SmsContent,SendTime) "
                                    "VALUES(1,'13800000009','单发','2025-01-01 09:00:00')"));
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000002"), QString()));
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000009"), QString()));

        const ResendTotals totals = ResendBox(f.db, f.api, f.account, f.password, Box::Failed);
        // The row whose only number is listed is not counted, so rows is 1. Two of the other row's
        // three numbers are accepted, and optedOut adds one from each row.
        QCOMPARE(totals.rows, 1);
        QCOMPARE(totals.accepted, 2);
        QCOMPARE(totals.optedOut, 2);
        QCOMPARE(submittedNumbers(), (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
        // The row of only a listed number stays in the failed box, unsent.
        QCOMPARE(f.rows(Box::Failed), 1);
        QCOMPARE(f.column(Box::Failed, QStringLiteral("MobilePhone")), QStringList{QStringLiteral("13800000009")});
        QVERIFY2(totals.summary().contains(QStringLiteral("已退订的 2 个号码没有发送。")),
                 qPrintable(totals.summary()));
    }

    void handEntriesAndFiles()
    {
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000001"), QStringLiteral("2025-01-02 08:00:00")));
        // The prefix is removed before the lookup, so this is the number added above. The call
        // returns false and leaves the existing entry alone.
        QVERIFY(!AddOptOut(f.db, QStringLiteral("+8613800000001"), QString())); // listed already
        QVERIFY(!AddOptOut(f.db, QStringLiteral("hello"), QString()));
        QFile file(f.home.file(QStringLiteral("退订.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The number ends at the semicolon or the tab, and what follows is ignored. Added are
        // 13800000002 and 03712345678. Listed already are 13800000001 and the second 13800000002,
        // which the file itself put there. The blank line is not counted, and the text line is the
        // one that is no number.
        file.write(TextCodec::toGbk(QStringLiteral("13800000002;张三\r\n13800000001\r\n\r\n不是号码\r\n"
                                                   "13800000002\r\n03712345678\t李四\r\n")));
        // Closed before the import so that the buffered bytes are on disk when it reads the file
        // by name.
        file.close();
        const OptOutImportResult imported =
            ImportOptOutFile(f.db, file.fileName(), QStringLiteral("2025-01-03 09:00:00"));
        QVERIFY(imported.ok);
        QCOMPARE(imported.added, 2);
        QCOMPARE(imported.listed, 2);
        QCOMPARE(imported.notNumbers, 1);

        const QString out = f.home.file(QStringLiteral("out.txt"));
        QCOMPARE(ExportOptOutFile(f.db, out), 3);
        QFile exported(out);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        // The entries come with the latest time first, and each line names its origin: the file
        // import or an entry by hand. The 13800000001 line still shows its first time, so the
        // import did not overwrite it.
        QCOMPARE(
            TextCodec::fromGbk(exported.readAll()),
            QStringLiteral("03712345678;2025-01-03 09:00:00;文件导入\r\n13800000002;2025-01-03 09:00:00;文件导入\r\n"
                           "13800000001;2025-01-02 08:00:00;手工添加\r\n"));
        QVERIFY(RemoveOptOut(f.db, QStringLiteral("13800000002")));
        // The second removal finds nothing and says so by returning false, which the command line
        // passes on as exit code 1.
        QVERIFY(!RemoveOptOut(f.db, QStringLiteral("13800000002")));
        QCOMPARE(listed(), (QStringList{QStringLiteral("03712345678"), QStringLiteral("13800000001")}));
        QVERIFY(!ImportOptOutFile(f.db, f.home.file(QStringLiteral("missing.txt")), QString()).ok);
    }

    void commandLine()
    {
        CliRun run = cli({QStringLiteral("add"), QStringLiteral("+8613800000001")});
        QCOMPARE(run.exitCode, 0);
        // The output shows the number as it is listed, not as it was typed.
        QCOMPARE(run.lines().value(0), QStringLiteral("result=0 number=13800000001"));
        const CliRun again = cli({QStringLiteral("add"), QStringLiteral("13800000001")});
        // Being listed already ends with 1, and the explanation for the user stands on the second
        // line.
        QCOMPARE(again.exitCode, 1);
        QCOMPARE(again.lines().value(1), QStringLiteral("“13800000001”已在退订名单中。"));
        run = cli({});
        QCOMPARE(run.exitCode, 0);
        // Without a subcommand the list is printed, one line for each entry with fields separated
        // by tabs. The failed second add left no second line.
        QCOMPARE(run.lines().size(), 1);
        QVERIFY(run.lines().value(0).startsWith(QStringLiteral("13800000001\t")));
        QVERIFY(run.lines().value(0).endsWith(QStringLiteral("\t手工添加")));
        QCOMPARE(cli({QStringLiteral("remove"), QStringLiteral("13800000001")}).exitCode, 0);
        QCOMPARE(cli({QStringLiteral("remove"), QStringLiteral("13800000001")}).exitCode, 1);
        // An empty list prints no line at all, so a script can count the lines.
        QCOMPARE(cli({QStringLiteral("list")}).lines(), QStringList());
        // Wrong usage, a missing number or an unknown subcommand, gives 64, and so differs from
        // the 1 of a request that was understood but changed nothing.
        QCOMPARE(cli({QStringLiteral("add")}).exitCode, 64);
        QCOMPARE(cli({QStringLiteral("drop"), QStringLiteral("1")}).exitCode, 64);
    }
};

QTEST_GUILESS_MAIN(TestOptOut)
#include "TestOptOut.moc"
