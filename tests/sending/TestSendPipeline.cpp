// The send pipeline against the gateway simulator over TCP: batches and
// pages, filing and moving between boxes, refusals and faults, the checks
// that stop a send, cancelling between batches.

#include "SendingFixture.h"

#include "sending/Inbox.h"
#include "sending/PageStates.h"
#include "sending/PendingWrites.h"
#include "sending/RecipientList.h"
#include "sending/SmsSender.h"

#include "platform/Clock.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>

#include <memory>
#include <thread>

// Runs real sends through SmsSender and compares four accounts of each one: the result it returns,
// the requests the simulator journalled, the rows in the boxes and the page states left in the
// database. The tests share one fixture, reset before each test and data row, so counts start from
// nothing and can be exact. Most follow one path: build a recipient list and options, send, then
// compare. Faults, locks and callbacks are put in place before the send, because send() returns
// only when the whole run is over.
class TestSendPipeline : public QObject
{
    Q_OBJECT

    SendingFixture f;

    // The default balance is far above any cost here, so a test that passes no balance never meets
    // the balance check by accident. The largest send, 7500 pages at 10 points, needs 75000.
    AccountLimits limits(int balance = 100000000) const
    {
        AccountLimits l;
        l.balancePoints = balance;
        l.mobilePageChars = 70;
        l.longSmsMaxChars = 500;
        l.longSmsFeeChars = 67;
        return l;
    }
    // The callback a send uses to go online. It fills in the login and fresh limits but hands back
    // the balance the account came with, so a balance a test passes to the send still counts after
    // this step.
    SmsSender::GoOnline online()
    {
        return [this](SendAccount &account) {
            account.name = f.account;
            account.password = f.password;
            account.limits = limits(account.limits.balancePoints);
            return true;
        };
    }
    // Each call makes its own SmsSender, without progress, cancel or question callbacks. Tests
    // that need one of those build the sender themselves.
    SendResult send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                    const ForbiddenWords &words = {}, int balance = 100000000)
    {
        SmsSender sender(f.db, f.api);
        return sender.send(mobiles, phones, options, limits(balance), words, online());
    }

private slots:
    // QtTest runs none of the tests when initTestCase fails, so a fixture that cannot start gives
    // one failure instead of one per test.
    void initTestCase() { QVERIFY(f.setUp()); }
    void init() { f.reset(); }

    void batchesAndPagesOf2500Numbers()
    {
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2500), true);
        MessageOptions options;
        options.text = QString(150, QChar(0x4f60)); // 70 + 70 + 10: three pages
        const SendResult result = send(mobiles, {}, options);
        QVERIFY(result.ran());
        // Three batches (1000, 1000, 500) of three pages each make 9 requests. The result counts a
        // number once per page, hence 2500 * 3 = 7500 sent.
        QCOMPARE(result.requests, 9);
        QCOMPARE(f.submits().size(), 9);
        QCOMPARE(result.sent, 7500);
        QCOMPARE(result.failed, 0);
        QCOMPARE(f.rows(Box::Out), 0);
        // The order shows that a batch goes out with all its pages before the next batch starts.
        // Page by page over the whole list would give 1000, 1000, 500 three times.
        QCOMPARE(f.articleCounts(Box::Sent), QList<int>({1000, 1000, 1000, 1000, 1000, 1000, 500, 500, 500}));
        QCOMPARE(f.recipients(), 7500);
        // Each request carries its batch: 1-1000, 1001-2000, 2001-2500, page by page.
        const QList<SimJournalEntry> submits = f.submits();
        const QStringList all = MobileNumbers(2500);
        for (int r = 0; r < 9; ++r) {
            const QJsonObject fields = submits.at(r).fields;
            // Three requests in a row belong to one batch: requests 0-2 are batch 0 and 6-8 are
            // batch 2. For batch 2, mid(2000, 1000) stops at the end of the list and gives the
            // last 500.
            const int batch = r / 3;
            const QStringList expected = all.mid(batch * 1000, 1000);
            QCOMPARE(fields.value(QStringLiteral("numberCount")).toInt(), int(expected.size()));
            QCOMPARE(fields.value(QStringLiteral("numbers")).toVariant().toStringList(), expected);
            // The third page of each batch holds the remaining 150 - 140 = 10 characters.
            QCOMPARE(fields.value(QStringLiteral("content")).toString().size(), r % 3 == 2 ? 10 : 70);
            QCOMPARE(submits.at(r).command, QStringLiteral("SendSms"));
        }
        // Every sent row has its own sign, with exactly its numbers recorded.
        const QStringList signs = f.column(Box::Sent, QStringLiteral("ViceTableSign"));
        // A set drops duplicates, so a size of 9 means no two rows share a sign. A shared sign
        // would mix up the recipients of two rows, as they are looked up by it.
        QCOMPARE(QSet<QString>(signs.begin(), signs.end()).size(), 9);
        for (const QString &sign : signs) {
            // 36 characters of a UUID and the two braces around it.
            QCOMPARE(sign.size(), 38);
            QVERIFY(sign.startsWith(QLatin1Char('{')) && sign.endsWith(QLatin1Char('}')));
        }
        QCOMPARE(f.recipients(signs.last()), 500);
        // The numbers are recorded under the sign, and the row's own MobilePhone column stays
        // empty in each sent row.
        QVERIFY(f.column(Box::Sent, QStringLiteral("MobilePhone")).join(QString()).isEmpty());
    }

    void untickedEntryAtPosition1000()
    {
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(1500), true);
        // Index 999 is the thousandth entry, the last one of the first batch if batches were cut
        // by position.
        mobiles.setTicked(999, false);
        MessageOptions options;
        options.text = QStringLiteral("通知");
        const SendResult result = send(mobiles, {}, options);
        QCOMPARE(result.requests, 2);
        const QList<SimJournalEntry> submits = f.submits();
        const QStringList first = submits.at(0).fields.value(QStringLiteral("numbers")).toVariant().toStringList();
        const QStringList second = submits.at(1).fields.value(QStringLiteral("numbers")).toVariant().toStringList();
        // Batches are filled with ticked numbers: the first takes indexes 0-998 and then 1000, the
        // second 1001-1499, which is 499. Cutting by position would give 999 and 500.
        QCOMPARE(first.size(), 1000);
        QCOMPARE(first.at(998), mobiles.number(998));
        QCOMPARE(first.at(999), mobiles.number(1000));
        QCOMPARE(second.size(), 499);
        QVERIFY(!first.contains(mobiles.number(999)) && !second.contains(mobiles.number(999)));
        QCOMPARE(f.articleCounts(Box::Sent), QList<int>({1000, 499}));
    }

    void withoutAPageLengthPagesAre70CharactersAndNoneIsCut()
    {
        // The fee query gave no page length (0, or it failed): the send
        // cuts by 70 characters, what the request's content field holds,
        // and the balance check counts those pages.
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(10), true);
        MessageOptions options;
        options.text = QString(150, QChar(0x4e2d));
        // online() would put the page length back to 70, so this test needs a callback of its own
        // that leaves it at 0 after going online too.
        const auto noPageLength = [this](int balance) {
            return [this, balance](SendAccount &account) {
                account.name = f.account;
                account.password = f.password;
                account.limits = limits(balance);
                account.limits.mobilePageChars = 0;
                return true;
            };
        };
        SmsSender sender(f.db, f.api);
        // These limits carry the large default balance, so the refusal below can only come from
        // the balance the callback sets: the balance is judged after going online.
        AccountLimits before = limits();
        before.mobilePageChars = 0;
        // 10 numbers * 3 pages * 10 points = 300, so 299 is one point short. A check that took the
        // missing page length as a single page would want 100 and let this through.
        const SendResult refused = sender.send(mobiles, {}, options, before, {}, noPageLength(299));
        QCOMPARE(refused.refusal.check, SendCheck::Balance);
        QCOMPARE(f.submits().size(), 0);

        // A balance equal to the cost is enough. The same sender is used again, so a refused send
        // must leave nothing behind that stops the next one.
        const SendResult result = sender.send(mobiles, {}, options, before, {}, noPageLength(300));
        QVERIFY(result.ran());
        QCOMPARE(result.sent, 30);
        QStringList contents;
        for (const SimJournalEntry &entry : f.submits())
            contents << entry.fields.value(QStringLiteral("content")).toString();
        QCOMPARE(contents,
                 (QStringList{QString(70, QChar(0x4e2d)), QString(70, QChar(0x4e2d)), QString(10, QChar(0x4e2d))}));
        // The filed rows are cut in the same places as the requests, so a box shows what was
        // really submitted.
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")), contents);
    }

    void summaryCountsNumbersPerPage()
    {
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(10), true);
        MessageOptions options;
        // The page mark takes room from the page: 第1页 is 3 characters, which leaves 67 of 70 for
        // text. 75 characters give 67 + 8, and the N of the pattern becomes the page number.
        options.text = QString(75, QLatin1Char('a'));
        options.numbering = true;
        options.pattern = QStringLiteral("第N页");
        const SendResult result = send(mobiles, {}, options);
        QCOMPARE(result.sent, 20);
        QCOMPARE(result.failed, 0);
        // The first figure counts numbers (10), while success, failure and the charge count a
        // number once per page (20).
        QCOMPARE(result.summary(), QStringLiteral("本次共发送短信 10 条，成功 20 条，失败 0 条。扣费20条。\n"
                                                  "发送号码 10 个，短信 20 页：成功 20 页，失败 0 页。"));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")),
                 QStringList({QStringLiteral("第1页") + QString(67, QLatin1Char('a')),
                              QStringLiteral("第2页") + QString(8, QLatin1Char('a'))}));
    }

    void phsListUses58CharacterPages()
    {
        RecipientList phones;
        phones.assign({QStringLiteral("03712345678"), QStringLiteral("010123456789")}, true);
        MessageOptions options;
        options.text = QString(60, QLatin1Char('p'));
        // 500 characters are allowed for a long message, so if the mode applied to these pages the
        // 60 characters would go out in one request, not two.
        options.longMode = true; // PHS pages ignore long-message mode
        const SendResult result = send({}, phones, options);
        QCOMPARE(result.requests, 2);
        // Long mode still chooses the command; only the page length is left alone. The text is cut
        // into 58 + 2.
        QCOMPARE(f.submits().at(0).command, QStringLiteral("SendLongSms"));
        QCOMPARE(f.submits().at(0).fields.value(QStringLiteral("content")).toString().size(), 58);
        QCOMPARE(result.summary(), QStringLiteral("本次共发送短信 2 条，成功 4 条，失败 0 条。扣费4条。\n"
                                                  "发送号码 2 个，短信 4 页：成功 4 页，失败 0 页。"));
    }

    void refusalsAndFaultsAreFiledAsFailed_data()
    {
        // A forceResult of -1 means no forced code. The rows after the first two tell apart faults
        // where the request may have arrived (unknown) from a connection that was never made.
        QTest::addColumn<int>("forceResult");
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("unknown"); // the request went out without a readable answer
        QTest::addColumn<QString>("reason");
        const QString noAnswer = QStringLiteral("通讯失败（代码 1）");
        QTest::newRow("103 no balance") << 103 << false << 0 << false << false
                                        << QStringLiteral("提交短信余额不足（代码 103）");
        QTest::newRow("102 bad login") << 102 << false << 0 << false << false
                                       << QStringLiteral("用户名或密码错误（代码 102）");
        QTest::newRow("closes without answer") << -1 << true << 0 << false << true << noAnswer;
        // The answer comes after 1500 ms but the test sets a read bound of 300 ms, so the sender
        // has given up long before.
        QTest::newRow("answers too slowly") << -1 << false << 1500 << false << true << noAnswer;
        // The same reason text as the two rows above, but not unknown: without a connection
        // nothing can have been delivered or charged.
        QTest::newRow("connection refused") << -1 << false << 0 << true << false << noAnswer;
        // An answer did come here, but its code says neither accepted nor refused, so the page
        // counts as unknown like one with no answer.
        QTest::newRow("garbled: a code no answer has")
            << 4242 << false << 0 << false << true << QStringLiteral("网关答复无法识别（代码 4242）");
    }
    void refusalsAndFaultsAreFiledAsFailed()
    {
        QFETCH(int, forceResult);
        QFETCH(bool, close);
        QFETCH(int, delayMs);
        QFETCH(bool, refuse);
        QFETCH(bool, unknown);
        QFETCH(QString, reason);
        SimFaults faults;
        if (forceResult >= 0)
            faults.forceResult = forceResult;
        faults.closeWithoutAnswer = close;
        faults.answerDelayMs = delayMs;
        f.sim.setAccountFaults(f.account, faults);
        SimFaults global;
        // Refusing connections is set for the whole simulator, as a connection that is turned away
        // never gets to name an account. The other faults are tied to the account.
        global.refuseConnections = refuse;
        f.sim.setFaults(global);
        f.api.ReadTimeoutMs = 300;

        RecipientList mobiles;
        mobiles.assign(MobileNumbers(1200), true);
        MessageOptions options;
        options.text = QString(71, QLatin1Char('x')); // two pages
        // No gateway-down callback is set, so even the refused connections do not stop the send
        // and both batches run to the end.
        const SendResult result = send(mobiles, {}, options);
        f.sim.setFaults({});
        QVERIFY(result.ran());
        // Every batch and page was tried once: no retry, and the send went on.
        QCOMPARE(result.requests, 4);
        // A refused connection leaves nothing in the journal, so the count holds only for the
        // other rows. The wait is there because the sender may give up on a slow answer before the
        // simulator has written its entry.
        if (!refuse) {
            QVERIFY(f.sim.waitForJournal(4, 3000));
            QCOMPARE(f.submits().size(), 4);
        }
        QCOMPARE(result.sent, 0);
        // 1200 numbers * 2 pages. The batches hold 1000 and 200 numbers, each filed twice, once
        // for each page.
        QCOMPARE(result.failed, 2400);
        QCOMPARE(result.unknown, unknown ? 2400 : 0);
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.rows(Box::Sent), 0);
        QCOMPARE(f.articleCounts(Box::Failed), QList<int>({1000, 1000, 200, 200}));
        // Pages that may have arrived are marked so; refused ones are not.
        QCOMPARE(CountUnknown(f.db, Box::Failed).rows, unknown ? 4 : 0);
        QCOMPARE(CountUnknown(f.db, Box::Failed).numbers, unknown ? 2400 : 0);
        // A page state stays in the database only while a page is unsettled. A clear refusal
        // settles it, so those rows end with an empty table.
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState")).toInt(), unknown ? 4 : 0);
        const QString summary = QStringLiteral("本次共发送短信 1200 条，成功 0 条，失败 2400 条。扣费0条。\n"
                                               "发送号码 1200 个，短信 2400 页：成功 0 页，失败 2400 页。\n"
                                               "失败原因：") +
                                reason + QStringLiteral(" 2400 页。");
        // The unknown pages are counted within the failed ones, and the summary adds a line for
        // them. The rest of the text is the same in both cases.
        if (unknown)
            QCOMPARE(result.summary(),
                     summary + QStringLiteral("\n其中 2400 条结果未知（网关未作答，可能已送达并扣费），"
                                              "留在失败箱中，重新发送前会先询问。"));
        else
            QCOMPARE(result.summary(), summary);
    }

    // Only the simulator's balance is low. The limits given to the send keep the large default, so
    // the sender's own check passes and the refusal has to come from the gateway.
    void gatewayRefusingOneBatchGoesOn()
    {
        // 1500 numbers at 10 points: the balance covers the first batch only.
        f.sim.setBalancePoints(f.account, 10000);
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(1500), true);
        MessageOptions options;
        options.text = QStringLiteral("hello");
        const SendResult result = send(mobiles, {}, options);
        QCOMPARE(result.sent, 1000);
        QCOMPARE(result.failed, 500);
        QCOMPARE(f.articleCounts(Box::Sent), QList<int>{1000});
        QCOMPARE(f.articleCounts(Box::Failed), QList<int>{500});
        // The first batch uses up the 10000 points (1000 * 10), so the second, needing 5000, gets
        // 103. Its failure leaves the first batch in the sent box.
        QCOMPARE(f.submits().at(1).result, 103);
    }

    void scheduledSendCarriesItsTimes()
    {
        // A fixed time keeps the scheduled moment in the future. By the real clock, May 2024 would
        // be past.
        FixedClock clock(QDateTime(QDate(2024, 5, 1), QTime(9, 0, 0)));
        RecipientList mobiles;
        mobiles.assign({QStringLiteral("13800138000")}, true);
        MessageOptions options;
        options.text = QStringLiteral("会议提醒");
        options.scheduled = true;
        options.scheduleAt = QDateTime(QDate(2024, 5, 2), QTime(8, 30, 5));
        SmsSender sender(f.db, f.api);
        sender.setClock(&clock);
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, online());
        QVERIFY(result.ran());
        // value(0) gives an empty entry if nothing was submitted, so the test fails in a
        // comparison instead of reading past the end of the list.
        const SimJournalEntry entry = f.submits().value(0);
        QCOMPARE(entry.command, QStringLiteral("SendTimeSms"));
        // The request carries the time as 14 digits without separators, the box row as a readable
        // date and time. Both keep the seconds.
        QCOMPARE(entry.fields.value(QStringLiteral("scheduleTime")).toString(), QStringLiteral("20240502083005"));
        QCOMPARE(entry.fields.value(QStringLiteral("numberCount")).toInt(), 1);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SendTime")), QStringList{QStringLiteral("2024-05-02 08:30:05")});

        // Clears the first send's request, so that entry 0 below belongs to the second send.
        f.reset();
        options.longMode = true;
        sender.send(mobiles, {}, options, limits(), {}, online());
        QCOMPARE(f.submits().value(0).command, QStringLiteral("SendTimeLongSms"));
    }

    void unscheduledRowGetsTheFilingTime()
    {
        RecipientList mobiles;
        mobiles.assign({QStringLiteral("13800138000")}, true);
        MessageOptions options;
        options.text = QStringLiteral("hi");
        send(mobiles, {}, options);
        const QDateTime filed = QDateTime::fromString(f.column(Box::Sent, QStringLiteral("SendTime")).value(0),
                                                      QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(filed.isValid());
        // The real clock is used here, so the test allows two minutes for a slow machine instead
        // of an exact time.
        QVERIFY(qAbs(filed.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void checksStopBeforeAnythingIsFiled_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("goesOnline");
        // The expected check is held as an int, so the enum needs no registration with Qt's
        // meta-type system.
        QTest::addColumn<int>("check");
        // The listed word 发票 is found inside 开发票; it need not stand alone.
        QTest::newRow("forbidden word") << QStringLiteral("开发票") << 100000 << true << int(SendCheck::ForbiddenWord);
        // Three numbers, one page, 10 points each: 30 are needed and 29 are there.
        QTest::newRow("balance") << QStringLiteral("hi") << 29 << true << int(SendCheck::Balance);
        QTest::newRow("stays offline") << QStringLiteral("hi") << 100000 << false << int(SendCheck::Offline);
    }
    void checksStopBeforeAnythingIsFiled()
    {
        QFETCH(QString, text);
        QFETCH(int, balance);
        QFETCH(bool, goesOnline);
        QFETCH(int, check);
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(3), true);
        MessageOptions options;
        options.text = text;
        SmsSender sender(f.db, f.api);
        bool asked = false;
        // The callback sets the login only and leaves the limits alone, so the balance of the data
        // row is the one that gets checked.
        const SendResult result =
            sender.send(mobiles, {}, options, limits(balance), ForbiddenWords::fromLines({QStringLiteral("发票")}),
                        [&](SendAccount &account) {
                            asked = true;
                            account.name = f.account;
                            account.password = f.password;
                            return goesOnline;
                        });
        QCOMPARE(int(result.refusal.check), check);
        QCOMPARE(asked, check != int(SendCheck::ForbiddenWord)); // the word check comes before going online
        QCOMPARE(f.submits().size(), 0);
        // A send that is refused leaves no row in any of these boxes, so there is nothing to clean
        // up or resend.
        QCOMPARE(f.rows(Box::Out) + f.rows(Box::Sent) + f.rows(Box::Failed), 0);
        QCOMPARE(f.recipients(), 0);
    }

    // A text with characters GBK cannot carry is asked about after the
    // checks and before going online; refused unless the caller allows it.
    void lossyTextIsAskedAboutFirst_data()
    {
        QTest::addColumn<int>("answer"); // -1 nobody to ask, 0 No, 1 Yes
        QTest::newRow("nobody asked") << -1;
        QTest::newRow("no") << 0;
        QTest::newRow("yes") << 1;
    }
    void lossyTextIsAskedAboutFirst()
    {
        QFETCH(int, answer);
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2), true);
        MessageOptions options;
        // Both characters lie outside Unicode's basic plane and take two QChars each, so a check
        // that went QChar by QChar would split them. The cake appears twice to show that a
        // character is asked about once.
        options.text = QStringLiteral("生日快乐🎂，张𠮷！🎂");
        SmsSender sender(f.db, f.api);
        QStringList asked;
        // With no callback set there is nobody to allow the loss, and the send is refused just as
        // for a No.
        if (answer >= 0)
            sender.setOnLossyText([&](const QStringList &characters) {
                asked = characters;
                return answer == 1;
            });
        bool wentOnline = false;
        // Wraps the usual callback to record that it ran, which proves that a refusal comes before
        // going online.
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, [&](SendAccount &account) {
            wentOnline = true;
            return online()(account);
        });
        if (answer >= 0)
            QCOMPARE(asked, (QStringList{QStringLiteral("🎂"), QStringLiteral("𠮷")}));
        QCOMPARE(wentOnline, answer == 1);
        if (answer != 1) {
            QCOMPARE(result.refusal.check, SendCheck::LossyText);
            // Told when nobody was asked; a user who said No is not told again.
            QCOMPARE(result.refusal.message.contains(QStringLiteral("【🎂】【𠮷】")), answer == -1);
            QCOMPARE(f.submits().size(), 0);
            QCOMPARE(f.rows(Box::Out) + f.rows(Box::Sent) + f.rows(Box::Failed), 0);
            return;
        }
        QVERIFY(result.ran());
        QCOMPARE(result.sent, 2);
        // Each lost character becomes one question mark, not one per QChar: three characters,
        // three marks.
        QCOMPARE(f.submits().value(0).fields.value(QStringLiteral("content")).toString(),
                 QStringLiteral("生日快乐?，张?！?"));
    }

    void cancelStopsBeforeTheNextRequest_data()
    {
        QTest::addColumn<int>("mobiles");
        QTest::addColumn<int>("phones");
        QTest::addColumn<int>("cancelAt"); // progress position of the mobile list that cancels
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("reached");
        // Two pages a batch.
        QTest::newRow("between batches") << 3500 << 1 << 2000 << 4 << 2000;
        QTest::newRow("before a list's last batch") << 1500 << 0 << 1000 << 2 << 1000;
        // The end of the mobile list is reported as well, at 20, and a cancel there keeps the PHS
        // list from starting.
        QTest::newRow("after the mobile list, before the PHS list") << 20 << 3 << 20 << 2 << 20;
    }
    void cancelStopsBeforeTheNextRequest()
    {
        QFETCH(int, mobiles);
        QFETCH(int, phones);
        QFETCH(int, cancelAt);
        QFETCH(int, requests);
        QFETCH(int, reached);
        RecipientList mobileList;
        mobileList.assign(MobileNumbers(mobiles), true);
        RecipientList phsList;
        // mid(0, phones) takes the first entries, and none when phones is 0, so one list of
        // numbers serves all rows.
        phsList.assign(
            QStringList({QStringLiteral("03712345678"), QStringLiteral("03712345679"), QStringLiteral("03712345670")})
                .mid(0, phones),
            true);
        MessageOptions options;
        options.text = QString(71, QLatin1Char('c')); // two pages per batch
        SmsSender sender(f.db, f.api);
        // Returning false asks for the cancel. Reports about the PHS list never do, so a stop can
        // only come from the mobile list's position.
        sender.setProgress([&](const SendProgress &progress) {
            return progress.list != SendProgress::Mobiles || progress.position < cancelAt;
        });
        const SendResult result = sender.send(mobileList, phsList, options, limits(), {}, online());
        QVERIFY(result.cancelled);
        QCOMPARE(result.requests, requests);
        QCOMPARE(f.submits().size(), requests);
        QCOMPARE(result.sent, reached * 2);
        // The pages already answered are still filed as sent: a cancel between batches loses no
        // result.
        QCOMPARE(f.rows(Box::Sent), requests);
        // What was never submitted left the outbox with its recipients.
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.recipients(), 2 * reached);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState")).toInt(), 0);
        // The summary counts the numbers reached, and says what was not.
        QCOMPARE(result.numbers, reached);
        QCOMPARE(result.notReached, mobiles + phones - reached);
        QCOMPARE(result.reachedThrough[SendProgress::Mobiles], reached);
        QCOMPARE(result.reachedThrough[SendProgress::Phones], 0);
        // QString::arg replaces every place with the same number, so the one value for %2 fills
        // success, charge and page count alike.
        QCOMPARE(result.summary(),
                 QStringLiteral("发送已取消。本次共发送短信 %1 条，成功 %2 条，失败 0 条。扣费%2条。\n"
                                "发送号码 %1 个，短信 %2 页：成功 %2 页，失败 0 页。\n"
                                "其余 %3 个号码没有发送。")
                     .arg(reached)
                     .arg(reached * 2)
                     .arg(mobiles + phones - reached));
    }

    void cancelCutsOffTheRequestInFlight()
    {
        // The gateway takes the first request and never answers: the cancel
        // ends the wait instead of the read bound.
        SimFaults silent;
        silent.silent = true;
        f.sim.setAccountFaults(f.account, silent);
        // Far longer than the canceller waits for the request (10 s), so the read bound cannot be
        // what ends the send.
        f.api.ReadTimeoutMs = 20000;
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(1500), true);
        MessageOptions options;
        options.text = QString(71, QLatin1Char('a')); // two pages: batch 1000 and 500, four requests
        SmsSender sender(f.db, f.api);
        // send() blocks this thread, so the cancel has to come from another. Waiting for the
        // journal entry makes sure a request is in flight; an earlier cancel would test the stop
        // between requests instead.
        std::thread canceller([&] {
            if (f.sim.waitForJournal(1, 10000))
                sender.cancel();
        });
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, online());
        // Joined before the first check: a failing QVERIFY returns at once, and destroying a
        // thread that was not joined ends the whole program. The thread also uses the sender,
        // which lives only in this function.
        canceller.join();
        f.sim.setAccountFaults(f.account, {});
        QVERIFY(result.cancelled);
        QCOMPARE(f.submits().size(), 1);
        // The page in flight counts as neither sent nor failed, since nobody knows its result. It
        // is reported as abortedUnknown instead.
        QCOMPARE(result.sent + result.failed, 0);
        QCOMPARE(f.rows(Box::Failed), 0);
        // The page cut off stays in the outbox, its result unknown; the
        // second page of its batch stays there never submitted, for a
        // resend; the batch never reached left the outbox.
        QCOMPARE(f.articleCounts(Box::Out), QList<int>({1000, 1000}));
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 1);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(), 1);
        // Two pages of the first batch stay, with 1000 recipients recorded for each. The 500
        // numbers of the second batch are gone from the records and counted in notReached.
        QCOMPARE(f.recipients(), 2000);
        QCOMPARE(result.abortedUnknown, 1000);
        QCOMPARE(result.leftInOutbox, 1000);
        QCOMPARE(result.notReached, 500);
        QCOMPARE(result.reachedThrough[SendProgress::Mobiles], 1000);
        QCOMPARE(result.summary(),
                 QStringLiteral("发送已取消。本次共发送短信 1000 条，成功 0 条，失败 0 条。扣费0条。\n"
                                "发送号码 1000 个，短信 0 页：成功 0 页，失败 0 页。\n"
                                "其余 500 个号码没有发送。\n"
                                "取消时正在提交的 1000 条结果未知（可能已送达），留在发信箱中，重新发送前会先询问。\n"
                                "未发送的 1000 条留在发信箱中，可在发信箱用“重新发送”发出。"));
    }

    void aGatewayThatCannotBeReachedIsAskedAboutOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("outboxLeft");
        // 2500 numbers, one page: three batches.
        QTest::newRow("connection refused, stop") << "refuse" << false << 1 << 1 << 2;
        // The question comes once although all three connections are refused: a yes holds for the
        // rest of the send.
        QTest::newRow("connection refused, go on") << "refuse" << true << 1 << 3 << 0;
        QTest::newRow("no answer within the read bound, stop") << "silent" << false << 1 << 1 << 2;
        // An answer of 103 proves that the gateway is there, so no question is asked and every
        // batch is tried.
        QTest::newRow("a refusal is no dead gateway") << "103" << false << 0 << 3 << 0;
    }
    // A stop here differs from a cancel between batches: the batches not submitted stay in the
    // outbox for a resend, where the cancel takes them out.
    void aGatewayThatCannotBeReachedIsAskedAboutOnce()
    {
        QFETCH(QString, fault);
        QFETCH(bool, goOn);
        QFETCH(int, asked);
        QFETCH(int, requests);
        QFETCH(int, outboxLeft);
        SimFaults global;
        global.refuseConnections = fault == QLatin1String("refuse");
        f.sim.setFaults(global);
        SimFaults account;
        account.silent = fault == QLatin1String("silent");
        if (fault == QLatin1String("103"))
            account.forceResult = 103;
        f.sim.setAccountFaults(f.account, account);
        f.api.ReadTimeoutMs = 300;
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2500), true);
        MessageOptions options;
        options.text = QStringLiteral("网关");
        SmsSender sender(f.db, f.api);
        int questions = 0;
        // Returning true lets the send go on, false stops it. The counter shows how often the
        // sender asked.
        sender.setOnGatewayDown([&] {
            ++questions;
            return goOn;
        });
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, online());
        f.sim.setFaults({});
        f.sim.setAccountFaults(f.account, {});
        QCOMPARE(questions, asked);
        QCOMPARE(result.requests, requests);
        // In each data row every request made ends in the failed box, also the one that led to the
        // question.
        QCOMPARE(f.rows(Box::Failed), requests);
        QCOMPARE(f.rows(Box::Sent), 0);
        // What was not submitted waits in the outbox, never submitted, for a resend.
        QCOMPARE(f.rows(Box::Out), outboxLeft);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(),
                 outboxLeft);
        QCOMPARE(result.gatewayUnreachable, outboxLeft > 0);
        QVERIFY(!result.cancelled);
        if (outboxLeft > 0) {
            // The two batches left hold 1000 and 500 numbers. Only the 1000 of the failed batch
            // count as numbers reached.
            QCOMPARE(result.leftInOutbox, 1500);
            QCOMPARE(result.numbers, 1000);
            QVERIFY2(
                result.summary().startsWith(QStringLiteral("无法连接短信网关，发送已停止。本次共发送短信 1000 条")),
                qPrintable(result.summary()));
            QVERIFY2(
                result.summary().endsWith(QStringLiteral("未发送的 1500 条留在发信箱中，可在发信箱用“重新发送”发出。")),
                qPrintable(result.summary()));
        } else {
            QCOMPARE(result.numbers, 2500);
        }
    }

    void progressWalksTheList()
    {
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2100), true);
        // Leaves 2099 ticked numbers, so that the position in the list and the count of numbers
        // sent differ at the end.
        mobiles.setTicked(2099, false);
        MessageOptions options;
        options.text = QStringLiteral("p");
        SmsSender sender(f.db, f.api);
        QList<int> positions;
        sender.setProgress([&](const SendProgress &progress) {
            positions.append(progress.position);
            return true;
        });
        sender.send(mobiles, {}, options, limits(), {}, online());
        // The position counts list entries, ticked or not, and ends at the full length 2100.
        // Position 0 is reported before the first batch.
        QCOMPARE(positions, QList<int>({0, 1000, 2000, 2100}));
    }

    void everyPageIsFiledBeforeTheFirstRequest()
    {
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2500), true);
        MessageOptions options;
        options.text = QString(71, QLatin1Char('f')); // two pages: six pages in all
        SmsSender sender(f.db, f.api);
        // -1 cannot be a row count, so it shows a callback that never ran, where 0 would look like
        // an empty outbox.
        qint64 outboxAtStart = -1;
        qint64 neverSubmitted = -1;
        sender.setProgress([&](const SendProgress &progress) {
            // Position 0 comes after the filing and before the first request, the one moment when
            // all six pages (three batches of two) are in the outbox and none has been submitted.
            if (progress.position == 0) {
                outboxAtStart = f.rows(Box::Out);
                neverSubmitted =
                    f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toLongLong();
            }
            return true;
        });
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, online());
        QCOMPARE(result.sent, 5000);
        QCOMPARE(outboxAtStart, 6);
        QCOMPARE(neverSubmitted, 6);
        QCOMPARE(f.submits().size(), 6);
        // Settled pages keep no state.
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState")).toInt(), 0);
        QCOMPARE(f.recipients(), 5000);
    }

    void aBusyDatabaseStopsTheSendBeforeItsRequest()
    {
        qputenv("MOYUN_BUSY_WAIT_MS", "300");
        // Holds the write lock on the same database file, as another program would, so the send
        // cannot write its pages.
        WriteLock lock;
        QVERIFY(lock.take(f.db.fileName()));
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(1500), true);
        MessageOptions options;
        options.text = QStringLiteral("filing");
        const SendResult result = send(mobiles, {}, options);
        // Lock and variable are undone before the results are checked, as a failing check returns
        // from the function and would leave the variable set for the tests that follow.
        lock.release();
        qunsetenv("MOYUN_BUSY_WAIT_MS");
        // ran() says only that no check refused the send. It is true here although nothing went
        // out, so filingFailed and writeError have to be looked at as well.
        QVERIFY(result.ran());
        QVERIFY(result.filingFailed);
        QVERIFY2(result.writeError.contains(QLatin1String("locked")), qPrintable(result.writeError));
        // Filing comes first, so a page that cannot be recorded is never submitted, and no message
        // goes out that the database knows nothing about.
        QCOMPARE(f.submits().size(), 0);
        QCOMPARE(result.sent + result.failed, 0);
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.recipients(), 0);
    }

    void anAnswerTheDatabaseCannotTakeGoesToTheJournal()
    {
        qputenv("MOYUN_BUSY_WAIT_MS", "300");
        // A file left from earlier would be filed along with this test's record and spoil the
        // counts.
        QFile::remove(PendingWritesFile());
        RecipientList mobiles;
        mobiles.assign(MobileNumbers(2500), true);
        MessageOptions options;
        options.text = QStringLiteral("journal");
        SmsSender sender(f.db, f.api);
        WriteLock lock;
        // At position 1000 the first batch has been submitted but its answer is not yet filed, so
        // the lock hits exactly that write. The pages were filed before the first request and are
        // not affected.
        sender.setProgress([&](const SendProgress &progress) {
            // The first batch is with the gateway: another process takes the lock.
            if (progress.position == 1000)
                lock.take(f.db.fileName());
            return true;
        });
        const SendResult result = sender.send(mobiles, {}, options, limits(), {}, online());
        lock.release();
        qunsetenv("MOYUN_BUSY_WAIT_MS");
        QVERIFY(!result.writeError.isEmpty());
        // filingFailed covers only the filing at the start. A write that fails later shows in
        // writeError and keptPending.
        QVERIFY(!result.filingFailed);
        QCOMPARE(result.keptPending, 1);
        QCOMPARE(f.submits().size(), 1); // the second batch never went out
        QCOMPARE(result.sent, 1000);
        QVERIFY(QFile::exists(PendingWritesFile()));
        // Until it is filed, the answered page shows as unknown, the rest as never submitted.
        QCOMPARE(f.rows(Box::Out), 3);
        // The page was marked as submitted before the lock was taken. Until the journal is filed
        // that mark is all the database has, so the page counts as unknown and not as free to
        // resend.
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 1);

        // Moves the answered page from the outbox to the sent box and settles its state, then
        // removes the journal. The two pages never submitted are left as they are.
        const PendingOutcome filed = FilePendingWrites(f.db);
        QVERIFY2(filed.ok(), qPrintable(filed.error));
        QCOMPARE(filed.filed, 1);
        QVERIFY(!QFile::exists(PendingWritesFile()));
        QCOMPARE(f.articleCounts(Box::Sent), QList<int>{1000});
        QCOMPARE(f.articleCounts(Box::Out), QList<int>({1000, 500}));
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 0);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(), 2);
    }

    void receivedMessagesTheDatabaseCannotTakeGoToTheJournal()
    {
        qputenv("MOYUN_BUSY_WAIT_MS", "300");
        QFile::remove(PendingWritesFile());
        for (int i = 0; i < 3; ++i)
            f.sim.addInboxMessage(f.account, {QStringLiteral("收到 %1").arg(i), QStringLiteral("20250301093000"),
                                              QStringLiteral("13800138000")});
        WriteLock lock;
        QVERIFY(lock.take(f.db.fileName()));
        const ReceiveResult result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        lock.release();
        qunsetenv("MOYUN_BUSY_WAIT_MS");
        // The messages fetched are not lost when the inbox cannot be written: they are counted as
        // kept, not stored, and wait in the journal.
        QCOMPARE(result.stored, 0);
        QCOMPARE(result.kept, 3);
        QVERIFY(!result.writeError.isEmpty());
        QCOMPARE(f.rows(Box::In), 0);
        QCOMPARE(FilePendingWrites(f.db).filed, 3);
        // Filing the journal keeps the order in which the messages came.
        QCOMPARE(f.column(Box::In, QStringLiteral("SmsContent")),
                 QStringList({QStringLiteral("收到 0"), QStringLiteral("收到 1"), QStringLiteral("收到 2")}));
    }

    void journalLinesThatAreNoRecordAreDropped()
    {
        QFile file(PendingWritesFile());
        // WriteOnly empties a file that already exists, so only the lines below are read.
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Of the four lines only the last is a record. The first is not JSON, the second names 9
        // as its target box, and the third has a column value that is no column name.
        file.write("not json\n"
                   "{\"kind\":\"page\",\"from\":2,\"to\":9,\"column\":\"ViceTableSign\",\"key\":\"x\"}\n"
                   "{\"kind\":\"page\",\"from\":2,\"to\":3,\"column\":\"1;DROP TABLE MYN_SentBox\",\"key\":\"x\"}\n"
                   "{\"kind\":\"inbox\",\"from\":\"13800138000\",\"content\":\"ok\",\"time\":\"t\"}\n");
        // Closing writes out what is still buffered; FilePendingWrites opens the file by itself
        // and would otherwise miss it.
        file.close();
        const PendingOutcome outcome = FilePendingWrites(f.db);
        // Dropped lines are no error. They are counted in invalid, the good line after them is
        // still filed, and the file is removed so that they do not come up again.
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.filed, 1);
        QCOMPARE(outcome.invalid, 3);
        QVERIFY(f.db.tableExists(QStringLiteral("MYN_SentBox")));
        QCOMPARE(f.rows(Box::In), 1);
        QVERIFY(!file.exists());
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below it is required
// because a Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSendPipeline)
#include "TestSendPipeline.moc"
