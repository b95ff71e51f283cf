// moyun-cli send, boxes, resend and receive --store against the simulator,
// and a send killed half-way: afterwards every batch and page is in exactly
// one box, and what was not answered is resent from the outbox.

#include "SendingFixture.h"

#include "sending/PageStates.h"
#include "sending/PendingWrites.h"

#include "app/AppDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>

// Tests launch the built moyun-cli as a child process and judge it by its exit code and printed
// text, by what the simulator logged and accepted, and by the rows in the database that test and
// child both open. The fixture f holds the home folder, the simulator and that database, and
// init() resets it before each test. start() launches a command and finish() collects it; run()
// does both, while tests that need overlap act between the two. To hit a moment inside a send, a
// test slows the simulator's answers and waits for a submission to show up before it kills the
// child or starts a second command. Exit codes run through the tests: 0 for success, 1 when a
// command was refused or gave up, 2 when it ran on but messages failed or have no known result, 64
// for arguments it does not accept.
class TestSendCli : public QObject
{
    Q_OBJECT

    SendingFixture f;

    // Returns without waiting, so the caller can act while the command runs. A busyWaitMs is
    // passed on through the environment and shortens how long the child waits for a locked
    // database; left empty, the variable is not touched.
    QProcess *start(const QStringList &arguments, const QString &busyWaitMs = QString())
    {
        // The test object is the parent, so a process that never reaches finish(), such as a
        // killed one, is still deleted with the test object.
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOYUN_PASSWORD"), f.password);
        if (!busyWaitMs.isEmpty())
            environment.insert(QStringLiteral("MOYUN_BUSY_WAIT_MS"), busyWaitMs);
        process->setProcessEnvironment(environment);
        // The connection options come first and the command with its own arguments last. The port
        // is read from the running simulator at each start.
        process->start(BuiltProgram(QStringLiteral("moyun-cli")),
                       QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("--gateway"),
                                   QStringLiteral("127.0.0.1:%1").arg(f.sim.port()), QStringLiteral("--account"),
                                   f.account} +
                           arguments);
        return process;
    }
    int run(const QStringList &arguments, QString *out = nullptr, QString *err = nullptr)
    {
        return finish(start(arguments), out, err);
    }
    // Returns the exit code, or -1 on timeout and -2 if the child crashed or was killed, values no
    // real exit code can have. On -1 neither out nor err is written, so they keep what an earlier
    // run left in them.
    int finish(QProcess *process, QString *out = nullptr, QString *err = nullptr)
    {
        if (!process->waitForFinished(120000))
            return -1;
        if (out)
            *out = QString::fromUtf8(process->readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(process->readAllStandardError());
        const int code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
        // Deletion is deferred to the event loop, and the caller must not use the pointer after
        // this call.
        process->deleteLater();
        return code;
    }
    // Writes count numbers, one per line, and returns the path, or an empty string if the file
    // can't be opened. The name is fixed, so a second call overwrites the first list; don't call
    // it again while a child may still be reading. The local QFile closes on return, so the
    // content is on disk before the child starts.
    QString numberFile(int count)
    {
        const QString path = f.home.file(QStringLiteral("numbers.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(MobileNumbers(count).join(QLatin1Char('\n')).toLatin1());
        return path;
    }
    // The submissions the simulator accepted for the account since init(). The simulator's list is
    // not assumed to be empty at the start of a test, so the count is taken against
    // m_acceptedBefore.
    int accepted() { return int(f.sim.submissions(f.account).size()) - m_acceptedBefore; }
    int m_acceptedBefore = 0;

    // Files a row with a sign and count recipients in a box.
    void fileRow(Box box, int count, const QString &sign, const QString &sendTime)
    {
        // The table name is joined into the SQL because a parameter can stand for a value but not
        // for a table. ArticleCount has to equal the number of recipients inserted below under the
        // same sign, as the sign is what ties the two tables together.
        f.db.execute(QStringLiteral("INSERT INTO ") + boxInfo(box).table +
                         QStringLiteral("(ArticleCount,SmsContent,SendTime,ViceTableSign) VALUES(?,?,?,?)"),
                     count, QStringLiteral("补发"), sendTime, sign);
        // One transaction around the loop spares a commit for each number, which matters with 1000
        // recipients.
        Transaction transaction(f.db);
        Statement insert =
            f.db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
        for (const QString &number : MobileNumbers(count)) {
            insert.bind(1, sign).bind(2, number);
            insert.exec();
            // The prepared statement is used again for the next number, so it has to be reset
            // after each execution.
            insert.reset();
        }
        transaction.commit();
    }

private slots:
    void initTestCase() { QVERIFY(f.setUp()); }
    // Qt Test calls this before each test function and again before each data row. The baseline is
    // read after the reset, so accepted() starts at 0 whatever the reset does to the simulator's
    // list.
    void init()
    {
        f.reset();
        m_acceptedBefore = int(f.sim.submissions(f.account).size());
    }

    void sendPrintsTheSummary()
    {
        QString out, err;
        // Five entries give three recipients: one is no number and one repeats the first. The 75
        // characters take two pages, hence 3 x 2 = 6 pages.
        const int code = run({QStringLiteral("send"), QStringLiteral("--to"),
                              QStringLiteral("13800138000, 13900139000,not-a-number,13800138000,03712345678"),
                              QStringLiteral("--text"), QString(75, QLatin1Char('t')), QStringLiteral("--page-pattern"),
                              QStringLiteral("(N)")},
                             &out, &err);
        QCOMPARE(code, 0);
        // The first figure counts numbers and the ones after it count pages, so 3 sent and 6
        // succeeded agree with each other.
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 3 条，成功 6 条，失败 0 条。扣费6条。\n"
                                               "发送号码 3 个，短信 6 页：成功 6 页，失败 0 页。"));
        QVERIFY(err.contains(QLatin1String("1 entries")));
        // The account queries ran before the send.
        QStringList commands;
        for (const SimJournalEntry &entry : f.sim.journal())
            commands.append(entry.command);
        // Only the first five commands are compared, so the test fixes the order of login and
        // queries but not the submissions that follow. The journal is read before the boxes
        // command runs.
        QCOMPARE(commands.mid(0, 5),
                 QStringList({QStringLiteral("Login"), QStringLiteral("QueryBalance"), QStringLiteral("GetTagentInfo"),
                              QStringLiteral("GetSMSFeeInfo"), QStringLiteral("getLONGSMSINFO")}));
        QCOMPARE(f.rows(Box::Sent), 4); // two pages for the mobile list, two for the PHS number

        QString boxes;
        QCOMPARE(run({QStringLiteral("boxes")}, &boxes), 0);
        // The tabs and the line end are part of the match, so a count of 40 would not pass for 4.
        QVERIFY2(boxes.contains(QStringLiteral("MYN_SentBox\t已发送\t4\n")), qPrintable(boxes));
        QVERIFY(boxes.contains(QStringLiteral("MYN_OutBox\t发信箱\t0\n")));
    }

    void sendWithABalanceBeyond32Bits()
    {
        // 2147483648 is 2^31, one more than a signed 32-bit integer can hold. If the balance went
        // through an int on its way it could turn negative and the send would be refused for lack
        // of funds.
        f.reset(2147483648LL); // 21474836.48
        QString out, err;
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("余额")},
                     &out, &err),
                 0);
        QVERIFY2(out.startsWith(QStringLiteral("本次共发送短信 1 条，成功 1 条")), qPrintable(out + err));
        // One page to one number costs 10 points, a rate the balances in resendFromTheFailedBox
        // also rely on.
        QCOMPARE(f.sim.account(f.account)->balancePoints, 2147483648LL - 10);
    }

    void sendStopsOnAFailedCheck()
    {
        QFile words(f.home.file(QStringLiteral("blackdict.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write(QStringLiteral("发票\n").toUtf8());
        // Closing flushes the word to disk; the child reads the file from its own process and
        // would not see buffered data.
        words.close();
        QString err;
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("代开发票")},
                     nullptr, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("内容有非法字符【发票】")));
        QCOMPARE(accepted(), 0);
        // With the word list gone, the two runs below can fail on their --at value alone.
        QFile::remove(f.home.file(QStringLiteral("blackdict.txt")));
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--at"),
                      QStringLiteral("2001-01-01 00:00:00")},
                     nullptr, &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("定时短信发送时间不得小于当前时间")));
        // A time in the past is a failed check and gives 1, while text that is no time at all is a
        // wrong argument and gives 64.
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                      QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--at"), QStringLiteral("soon")}),
                 64);
    }

    void lossyTextNeedsAllowLossy()
    {
        const QStringList send{QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                               QStringLiteral("--text"), QStringLiteral("新店开张🎉")};
        QString out, err;
        QCOMPARE(run(send, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("【🎉】")) && err.contains(QLatin1String("--allow-lossy")),
                 qPrintable(err));
        QCOMPARE(accepted(), 0);
        // The refusal comes before anything is filed, so neither box may hold a row.
        QCOMPARE(f.rows(Box::Out) + f.rows(Box::Sent), 0);

        QCOMPARE(run(send + QStringList{QStringLiteral("--allow-lossy")}, &out, &err), 0);
        QCOMPARE(accepted(), 1);
        QVERIFY(err.contains(QStringLiteral("🎉 will arrive as \"?\"")));
        // The emoji is two UTF-16 units in a QString but must arrive as a single question mark.
        QCOMPARE(f.sim.submissions(f.account).last().content, QStringLiteral("新店开张?"));
    }

    void resendFromTheFailedBox()
    {
        // The two rows differ in size, so the counts tell which one was sent. The later SendTime
        // puts {A} first in line for the balance.
        fileRow(Box::Failed, 1000, QStringLiteral("{A}"), QStringLiteral("2024-06-02 10:00:00")); // newest first
        fileRow(Box::Failed, 500, QStringLiteral("{B}"), QStringLiteral("2024-06-01 10:00:00"));
        QString out;
        // At 10 points a message the 1000 recipients of {A} use up exactly 10000, and the 5000
        // points that {B} needs are no longer there.
        f.sim.setBalancePoints(f.account, 10000); // covers the first row only
        // The exit code is 2 because one row went out and the other was refused.
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out), 2);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 1500 条，成功 1000 条，失败 500 条。扣费1000条。\n"
                                               "失败原因：提交短信余额不足（代码 103） 500 页。"));
        QCOMPARE(f.rows(Box::Failed), 1); // refused: it stays
        QCOMPARE(f.rows(Box::Sent), 1);

        f.sim.setBalancePoints(f.account, 1000000);
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 500 条，成功 500 条，失败 0 条。扣费500条。"));
        QCOMPARE(f.rows(Box::Failed), 0);
        QCOMPARE(f.rows(Box::Sent), 2);
        // Moving a row between boxes must neither drop nor double its recipients: 1000 + 500 are
        // still recorded.
        QCOMPARE(f.recipients(), 1500);
        // The sent box is not a valid source for a resend, and the command says so as a usage
        // error.
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("sent")}), 64);
    }

    void receiveStoresIntoTheInbox()
    {
        // The three messages are alike in text, time and sender, and all three have to be stored.
        // Dropping apparent duplicates on receipt would break this.
        for (int i = 0; i < 3; ++i)
            f.sim.addInboxMessage(
                f.account, {QStringLiteral("好的"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")});
        QString out;
        QCOMPARE(run({QStringLiteral("receive"), QStringLiteral("--store")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("共接收短信3条！"));
        QCOMPARE(f.rows(Box::In), 3);
    }

    void boxCommandsOfTwoProgramsWaitForEachOther()
    {
        fileRow(Box::Failed, 3, QStringLiteral("{W}"), QStringLiteral("2024-06-01 10:00:00"));
        SimFaults slow;
        // The three seconds keep the submission unanswered while ClearBox is tried below. The
        // fault names SendTimeSms, the command this resend submits with, so login and queries
        // answer at normal speed.
        slow.answerDelayMs = 3000;
        slow.commands = QStringList{QStringLiteral("SendTimeSms")};
        f.sim.setAccountFaults(f.account, slow);
        QProcess *resend = start({QStringLiteral("resend"), QStringLiteral("failed")});
        // Once the submission shows in the journal, the child must already hold its claim on the
        // boxes. Calling ClearBox sooner could run ahead of that claim.
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 1, 30000);
        // The program beside it may not clear the box whose row is in flight.
        QString error;
        QVERIFY(!ClearBox(f.db, Box::Failed, &error));
        QCOMPARE(error,
                 QStringLiteral("“清空失败箱”要等另一个程序（moyun-cli）的“重新发送”结束后才能进行，请稍后再试。"));
        QString out;
        QCOMPARE(finish(resend, &out), 0);
        QCOMPARE(f.rows(Box::Sent), 1);
        QCOMPARE(f.rows(Box::Failed), 0);

        // And the other way round: a moyun-cli resend waits for the program's.
        fileRow(Box::Failed, 2, QStringLiteral("{X}"), QStringLiteral("2024-06-02 10:00:00"));
        // The claim is kept in a named local so that it lasts through the run below; as a
        // temporary it would end with this statement.
        const BoxClaim program = BoxClaim::take(f.db.fileName(), ResendBoxes(Box::Failed), QStringLiteral("重新发送"));
        QVERIFY(program.held());
        const qsizetype journalBefore = f.sim.journal().size();
        QString err;
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out, &err), 1);
        QVERIFY2(err.contains(QStringLiteral("“重新发送”要等另一个程序（test_send_cli）的“重新发送”结束后")),
                 qPrintable(err));
        // The one submission is the one from the first half of the test, so the refused resend
        // added none.
        QCOMPARE(f.submits().size(), 1);
        QCOMPARE(f.rows(Box::Failed), 1);
        QCOMPARE(f.sim.journal().size(), journalBefore); // it did not even log in
    }

    void killedSendLeavesEveryPageInExactlyOneBox()
    {
        SimFaults slow;
        // The 80 requests go out one after another, so at 60 ms each they need at least 4.8
        // seconds. That leaves ample time to kill the child after about 15 of them.
        slow.answerDelayMs = 60;
        f.sim.setAccountFaults(f.account, slow);
        // 40000 numbers make 40 batches of 1000, and 71 characters are one too many for a single
        // page, so each batch goes out twice: 80 requests and 80 rows.
        QProcess *process = start({QStringLiteral("send"), QStringLiteral("--to-file"), numberFile(40000),
                                   QStringLiteral("--text"), QString(71, QLatin1Char('k'))}); // 80 requests
        // processId() is 0 while no process is running, and kill() with pid 0 would signal the
        // test's own process group.
        QVERIFY(process->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 15, 30000);
        ::kill(pid_t(process->processId()), SIGKILL);
        QVERIFY(process->waitForFinished(10000));
        // A child that had finished by itself would report NormalExit, and the checks below would
        // then prove nothing about an interrupted send.
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);

        // Every filed batch and page is one row in exactly one box, with
        // exactly its numbers recorded under its sign.
        QStringList signs;
        for (const Box box : {Box::Out, Box::Sent, Box::Failed})
            signs += f.column(box, QStringLiteral("ViceTableSign"));
        const QSet<QString> distinct(signs.begin(), signs.end());
        // A sign found in two boxes, or twice in one, would make the set smaller than the list.
        // The next check compares with the recipient table, so numbers whose batch has no row
        // would show up too.
        QCOMPARE(distinct.size(), signs.size());
        QCOMPARE(qint64(distinct.size()),
                 f.db.queryValue(QStringLiteral("select count(distinct ViceTableSign) from MYN_ViceTableRecord"))
                     .toLongLong());
        for (const Box box : {Box::Out, Box::Sent, Box::Failed}) {
            Statement rows =
                f.db.prepare(QStringLiteral("select ArticleCount, ViceTableSign from ") + boxInfo(box).table);
            while (rows.step())
                QCOMPARE(f.recipients(rows.text(1)), rows.integer(0));
        }
        QCOMPARE(f.rows(Box::Failed), 0);
        // Every page was filed before the first request, so the outbox holds
        // exactly what was not confirmed: the page in flight, its result
        // unknown, and the pages never submitted.
        const int sent = int(f.rows(Box::Sent));
        const int out = int(f.rows(Box::Out));
        QCOMPARE(sent + out, 80);
        // Suppose the kill comes with 14 pages confirmed and the 15th in flight: 14 rows are in
        // the sent box and 66 in the outbox, of which 1 is unknown and 65 have State 0, never
        // submitted.
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 1);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(), out - 1);
        QVERIFY(sent == accepted() || sent == accepted() - 1); // the one in flight may have been accepted
        // The 15th submission goes out only after the 14th was settled, so seeing 15 of them
        // proves at least 14 rows in the sent box.
        QVERIFY(sent >= 14);
        QCOMPARE(f.recipients(), qint64(80) * 1000);

        // The outbox is resent without the page that may have arrived, then with it.
        f.sim.setAccountFaults(f.account, {});
        const int before = accepted();
        QString text;
        // Leaving a page of unknown result behind is not an error: the exit code is 0 and the
        // output names its 1000 messages.
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("outbox")}, &text), 0);
        QCOMPARE(accepted() - before, out - 1);
        QVERIFY2(text.contains(QStringLiteral("另有结果未知的短信 1000 条")), qPrintable(text));
        QCOMPARE(f.rows(Box::Out), 1);
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("--include-unknown"), QStringLiteral("outbox")}, &text),
                 0);
        // The baseline is still the one taken before the first resend, so both resends count: in
        // the example above, 65 and then 1 make the 66 of the outbox.
        QCOMPARE(accepted() - before, out);
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.rows(Box::Sent), 80);
        // Page states exist for pages still open. With everything settled, none may be left over.
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState")).toInt(), 0);
    }

    // A send of own copies marks the next copy while one is with the
    // gateway: a kill leaves two copies of unknown result, never more, and
    // every other copy settled or never submitted.
    void killedCopySendLeavesTwoCopiesUnknown()
    {
        SimFaults slow;
        slow.answerDelayMs = 20;
        f.sim.setAccountFaults(f.account, slow);
        // Each line of the sheet carries its own text, so 300 lines become 300 separate copies
        // with one recipient each, and at 20 ms an answer they take at least 6 seconds.
        const int rows = 300;
        QFile sheet(f.home.file(QStringLiteral("rows.csv")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write(QStringLiteral("号码,内容\n").toUtf8());
        const QStringList numbers = MobileNumbers(rows);
        for (int i = 0; i < rows; ++i)
            sheet.write(QStringLiteral("%1,第%2行\n").arg(numbers.at(i)).arg(i).toUtf8());
        sheet.close();
        QProcess *process = start({QStringLiteral("send-sheet"), sheet.fileName(), QStringLiteral("--number"),
                                   QStringLiteral("号码"), QStringLiteral("--text"), QStringLiteral("内容")});
        QVERIFY(process->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 30, 30000);
        ::kill(pid_t(process->processId()), SIGKILL);
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);

        const int sent = int(f.rows(Box::Sent));
        const int out = int(f.rows(Box::Out));
        QCOMPARE(sent + out, rows);
        QCOMPARE(f.rows(Box::Failed), 0);
        // For example, with 30 copies submitted and 28 settled, the outbox holds 272 rows: 2
        // unknown and 270 never submitted.
        QCOMPARE(CountUnknown(f.db, Box::Out).rows, 2);
        QCOMPARE(f.db.queryValue(QStringLiteral("select count(*) from MYN_PageState where State=0")).toInt(), out - 2);
        // Of the two, the gateway may have taken the one in flight and the
        // one answered before it.
        QVERIFY2(sent >= accepted() - 2 && sent <= accepted(),
                 qPrintable(QStringLiteral("%1 sent, %2 accepted").arg(sent).arg(accepted())));
        // Of the 30 submissions seen, the last may be in flight and the one before it answered but
        // not yet settled, which leaves at least 28 in the sent box.
        QVERIFY(sent >= 28);

        // A resend sends the copies never submitted, and leaves the two.
        f.sim.setAccountFaults(f.account, {});
        const int before = accepted();
        QString text;
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("outbox")}, &text), 0);
        QCOMPARE(accepted() - before, out - 2);
        QCOMPARE(f.rows(Box::Out), 2);
        // The two unknown copies stay in the outbox for the user to decide on, so the sent box
        // ends at 298 of 300.
        QCOMPARE(f.rows(Box::Sent), rows - 2);
    }

    // A folder without a database says so instead of the engine's bare
    // "unable to open database file".
    void aHomeWithoutDatabaseIsNamed()
    {
        QTemporaryDir empty;
        QProcess process;
        // start() is not used here because it would pass the fixture's home, which does have a
        // database.
        process.start(BuiltProgram(QStringLiteral("moyun-cli")),
                      {QStringLiteral("--home"), empty.path(), QStringLiteral("boxes")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("the folder of --home holds no MoYun database")), qPrintable(err));
    }

    void sendStopsAtADeadGatewayUnlessToldToKeepGoing_data()
    {
        QTest::addColumn<bool>("keepGoing");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("failedRows");
        // 2500 numbers make three batches of 1000, 1000 and 500. Stopping after the first failure
        // leaves one row in the failed box and two in the outbox; going on moves all three to the
        // failed box.
        QTest::newRow("stops") << false << 1 << 1;
        QTest::newRow("--keep-going") << true << 2 << 3;
    }
    void sendStopsAtADeadGatewayUnlessToldToKeepGoing()
    {
        QFETCH(bool, keepGoing);
        QFETCH(int, code);
        QFETCH(int, failedRows);
        // The gateway takes the connection and closes it without answering.
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        // Login and the account queries still work, so the failure falls on the submission itself.
        faults.commands = QStringList{QStringLiteral("SendSms")};
        f.sim.setAccountFaults(f.account, faults);
        QStringList arguments{QStringLiteral("send"), QStringLiteral("--to-file"), numberFile(2500),
                              QStringLiteral("--text"), QStringLiteral("网关坏了")};
        if (keepGoing)
            arguments.append(QStringLiteral("--keep-going"));
        QString out, err;
        QCOMPARE(run(arguments, &out, &err), code);
        f.sim.setAccountFaults(f.account, {});
        QCOMPARE(f.rows(Box::Failed), failedRows);
        QCOMPARE(f.rows(Box::Out), 3 - failedRows);
        QCOMPARE(out.contains(QStringLiteral("无法连接短信网关，发送已停止。")), !keepGoing);
        // The hint about --keep-going is printed only when the send stopped and the option was not
        // already given.
        QCOMPARE(err.contains(QLatin1String("--keep-going")), !keepGoing);
    }

    void lostAnswersAreUnknownAndResentOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("closed") << QStringLiteral("close");
        QTest::newRow("garbled") << QStringLiteral("garbage");
    }
    void lostAnswersAreUnknownAndResentOnlyWhenAsked()
    {
        QFETCH(QString, fault);
        // The gateway takes (and charges) the request, but its answer is lost.
        SimFaults faults;
        // Each data row switches on exactly one of the two faults. A closed connection and an
        // unreadable answer must end the same way.
        faults.closeWithoutAnswer = fault == QLatin1String("close");
        faults.garbage = fault == QLatin1String("garbage");
        faults.commands = QStringList{QStringLiteral("SendSms")};
        f.sim.setAccountFaults(f.account, faults);
        QString out, err;
        QCOMPARE(run({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000,13900139000"),
                      QStringLiteral("--text"), QStringLiteral("丢失的回答")},
                     &out, &err),
                 2);
        QVERIFY2(out.contains(QStringLiteral("其中 2 条结果未知")), qPrintable(out));
        QCOMPARE(f.rows(Box::Failed), 1);
        // The page is in the failed box but marked as unknown, since the gateway may well have
        // delivered it.
        QCOMPARE(CountUnknown(f.db, Box::Failed).rows, 1);
        QString boxes;
        QCOMPARE(run({QStringLiteral("boxes")}, &boxes), 0);
        // The tail gives rows and messages separately: one row that stands for two recipients.
        QVERIFY2(boxes.contains(QStringLiteral("MYN_FailedBox\t失败箱\t1\t结果未知 1 行 2 条\n")), qPrintable(boxes));

        f.sim.setAccountFaults(f.account, {});
        // With the journal cleared, submits() counts the resends below and not the original send.
        f.sim.clearJournal();
        // With nothing but an unknown row in the box, the plain resend submits nothing, still
        // exits with 0 and points to the option that would include it.
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed")}, &out, &err), 0);
        QCOMPARE(f.submits().size(), 0);
        QVERIFY(err.contains(QLatin1String("--include-unknown")));
        QCOMPARE(run({QStringLiteral("resend"), QStringLiteral("failed"), QStringLiteral("--include-unknown")}, &out),
                 0);
        QCOMPARE(f.submits().size(), 1);
        QCOMPARE(out.trimmed(), QStringLiteral("本次共发送短信 2 条，成功 2 条，失败 0 条。扣费2条。"));
        QCOMPARE(f.rows(Box::Sent), 1);
        QCOMPARE(CountUnknown(f.db, Box::Failed).rows + f.rows(Box::Failed), 0);
    }

    void twoSendsOnOneFolderFileEverything()
    {
        // Each request waits longer than the database's own busy wait: a
        // send that held its transaction across an exchange would lock the
        // other one out of its filing.
        SimFaults slow;
        // The first send has two batches and so runs for at least 12 seconds, while the second
        // needs one request. The second is therefore started, filed and finished within the first
        // one's run, which is why it is collected first.
        slow.answerDelayMs = 6000;
        slow.commands = QStringList{QStringLiteral("SendSms")};
        f.sim.setAccountFaults(f.account, slow);
        QProcess *first = start({QStringLiteral("send"), QStringLiteral("--to-file"), numberFile(2000),
                                 QStringLiteral("--text"), QStringLiteral("第一个")});
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 1, 30000);
        QProcess *second =
            start({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13700000000,13700000001"),
                   QStringLiteral("--text"), QStringLiteral("第二个")});
        QString out1, out2, err2;
        QCOMPARE(finish(second, &out2, &err2), 0);
        QCOMPARE(finish(first, &out1), 0);
        // Only the first line of the output is compared, the summary; lines after it are left
        // open.
        QCOMPARE(out1.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("本次共发送短信 2000 条，成功 2000 条，失败 0 条。扣费2000条。"));
        QCOMPARE(out2.section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("本次共发送短信 2 条，成功 2 条，失败 0 条。扣费2条。"));
        QVERIFY2(!err2.contains(QLatin1String("locked")), qPrintable(err2));
        // Two batches of 1000 from the first send and one of 2 from the second make three rows and
        // 2002 recipients.
        QCOMPARE(f.articleCounts(Box::Sent).size(), 3);
        QCOMPARE(f.recipients(), 2002);
        QCOMPARE(f.rows(Box::Out), 0);
    }

    void receiveDuringASendKeepsEveryMessage()
    {
        SimFaults slow;
        slow.answerDelayMs = 6000;
        slow.commands = QStringList{QStringLiteral("SendSms")};
        f.sim.setAccountFaults(f.account, slow);
        f.sim.addInboxMessage(f.account,
                              {QStringLiteral("一"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")});
        f.sim.addInboxMessage(f.account,
                              {QStringLiteral("二"), QStringLiteral("20250301093100"), QStringLiteral("13800138001")});
        QProcess *send = start({QStringLiteral("send"), QStringLiteral("--to-file"), numberFile(2000),
                                QStringLiteral("--text"), QStringLiteral("发送中")});
        // From here the send still has most of two 6-second answers ahead of it, so the receive
        // below writes to the same database while a submission is open.
        QTRY_VERIFY_WITH_TIMEOUT(f.submits().size() >= 1, 30000);
        QString out;
        QCOMPARE(run({QStringLiteral("receive"), QStringLiteral("--store")}, &out), 0);
        QCOMPARE(out.trimmed(), QStringLiteral("共接收短信2条！"));
        QCOMPARE(finish(send), 0);
        QCOMPARE(f.rows(Box::In), 2);
        QCOMPARE(f.rows(Box::Sent), 2);
    }

    void aDatabaseThatStaysBusyKeepsTheMessagesForTheNextStart()
    {
        for (int i = 0; i < 3; ++i)
            f.sim.addInboxMessage(f.account, {QStringLiteral("留存%1").arg(i), QStringLiteral("20250301093000"),
                                              QStringLiteral("13800138000")});
        // The test process itself holds the write lock, standing in for another program that keeps
        // the database busy.
        WriteLock lock;
        QVERIFY(lock.take(f.db.fileName()));
        QString out, err;
        // The wait is cut to 500 ms so that the child gives up quickly.
        QCOMPARE(
            finish(start({QStringLiteral("receive"), QStringLiteral("--store")}, QStringLiteral("500")), &out, &err),
            1);
        // The lock has to be gone before the boxes command below, which must write the kept
        // messages into the database.
        lock.release();
        QVERIFY2(err.contains(QLatin1String("MoYun.pending")), qPrintable(err));
        QVERIFY(QFile::exists(PendingWritesFile()));
        QCOMPARE(f.rows(Box::In), 0);
        // The gateway hands each message out once, so from here the pending file is the only place
        // that still has the three.
        QCOMPARE(f.sim.account(f.account)->inbox.size(), 0); // the gateway gave them out

        // Any later command files them first.
        QString boxes;
        QCOMPARE(run({QStringLiteral("boxes")}, &boxes, &err), 0);
        QVERIFY2(boxes.contains(QStringLiteral("MYN_InBox\t收信箱\t3\n")), qPrintable(boxes + err));
        // The file must go once its messages are stored, or the next command would file them a
        // second time.
        QVERIFY(!QFile::exists(PendingWritesFile()));
        // All three messages carry the same time, so the numbered texts are what shows that the
        // order of receipt was kept.
        QCOMPARE(f.column(Box::In, QStringLiteral("SmsContent")),
                 QStringList({QStringLiteral("留存0"), QStringLiteral("留存1"), QStringLiteral("留存2")}));
    }

    void aSendThatCannotBeFiledSubmitsNothing()
    {
        WriteLock lock;
        // A send files its pages before it submits the first one. With the database locked that
        // filing fails, and going on would send messages that no box knows of.
        QVERIFY(lock.take(f.db.fileName()));
        QString out, err;
        const int code = finish(start({QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("13800138000"),
                                       QStringLiteral("--text"), QStringLiteral("x")},
                                      QStringLiteral("500")),
                                &out, &err);
        lock.release();
        QCOMPARE(code, 1);
        QVERIFY2(err.contains(QLatin1String("nothing was submitted")), qPrintable(err));
        QCOMPARE(f.submits().size(), 0);
        QCOMPARE(f.rows(Box::Out) + f.rows(Box::Sent) + f.rows(Box::Failed), 0);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display but still has the
// event loop that QTRY_VERIFY_WITH_TIMEOUT spins.
QTEST_GUILESS_MAIN(TestSendCli)
#include "TestSendCli.moc"
