// The boxes after sending: counts, clearing with the recipient table, the
// export file, fetching the inbox, resending rows, and the number import.

#include "SendingFixture.h"

#include "sending/BoxExport.h"
#include "sending/Inbox.h"
#include "sending/NumberImport.h"
#include "sending/NumberPlan.h"
#include "sending/RecipientList.h"
#include "sending/Resend.h"
#include "sending/SmsSender.h"

#include "app/Maintenance.h"

#include "platform/TextCodec.h"

#include <QFile>

// Exercises the code around the message boxes against the fixture's database and its simulated
// gateway. A test files rows and recipients, calls one box, export, receive, resend or import
// function, then compares the returned result with the box tables, the written file or the
// simulator's journal of requests. The tests share the fixture f, which is reset before each of
// them, so a test can count rows from its own starting state. The locking test at the centre runs
// commands through one dispatcher while a second claim on the boxes is held.
Q_DECLARE_METATYPE(NumberPlan)

// The commands that change boxes, as the core runs them for the windows and moyun-cli.
enum class BoxCommand { ClearFailed, ClearIn, ResendFailed, ResendOut, Receive, Send, Initialise };
// QTest::addColumn and QFETCH carry table values in a QVariant, so the enum has to be known to
// Qt's type system before the test table below names it.
Q_DECLARE_METATYPE(BoxCommand)

class TestMailboxes : public QObject
{
    Q_OBJECT

    SendingFixture f;

    // Files a row with a sign and count recipients in a box; returns its ID.
    qint64 fileRow(Box box, int count, const QString &text = QStringLiteral("提醒"),
                   const QString &sendTime = QStringLiteral("2024-06-01 10:00:00"), const QString &sign = QString())
    {
        // A row and its recipients are tied only by this sign. Without a given sign each call
        // makes a new one from the box's number and the running counter, so clearing one row's box
        // cannot take another row's recipients along.
        const QString s = sign.isEmpty() ? QStringLiteral("{SIGN-%1-%2}").arg(int(box)).arg(++m_signs) : sign;
        // The table name is joined into the text because a placeholder can stand for a value, not
        // for a table. The values themselves are bound.
        f.db.execute(QStringLiteral("INSERT INTO ") + boxInfo(box).table +
                         QStringLiteral("(ArticleCount,SmsContent,SendTime,ViceTableSign) VALUES(?,?,?,?)"),
                     count, text, sendTime, s);
        // Read the ID before the recipients are inserted: those inserts go to another table and
        // would replace the last ID with one of their own.
        const qint64 id = f.db.lastInsertId();
        // One transaction spans all recipients of the row, so a row with 300 of them is committed
        // once and not number by number.
        Transaction transaction(f.db);
        Statement insert =
            f.db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
        for (const QString &number : MobileNumbers(count)) {
            // Bind positions count from 1, in the order of the question marks.
            insert.bind(1, s).bind(2, number);
            insert.exec();
            // The one prepared statement serves every number, and it has to be reset before it can
            // be bound and run again.
            insert.reset();
        }
        transaction.commit();
        return id;
    }
    // Counts up over the whole run. init() does not set it back, so no generated sign is used
    // twice, not even in different tests.
    int m_signs = 0;

    // Gives an empty array when the file cannot be opened, so a missing export shows up as a
    // failed comparison with the expected bytes.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // QFile's destructor closes and flushes the file on return, so the content is complete on disk
    // before a caller passes the path on. The path is returned even if opening failed, and the
    // importing test then fails on its result.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = f.home.file(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    // Runs a command; returns its refusal (empty when it ran).
    QString runCommand(BoxCommand command)
    {
        // Only ClearBox reports through this variable. The other commands carry their refusal in
        // the result they return.
        QString error;
        switch (command) {
        case BoxCommand::ClearFailed:
            return ClearBox(f.db, Box::Failed, &error) ? QString() : error;
        case BoxCommand::ClearIn:
            return ClearBox(f.db, Box::In, &error) ? QString() : error;
        case BoxCommand::ResendFailed:
            // Only the busy text is passed on. A resend that the gateway turned down counts as
            // having run, which is what the locking test needs to know.
            return ResendBox(f.db, f.api, f.account, f.password, Box::Failed).busy;
        case BoxCommand::ResendOut:
            // Picks the outbox row filed last, so the caller must have filed one. In an empty box
            // max(ID) is NULL, which converts to ID 0.
            return ResendRow(f.db, f.api, f.account, f.password, Box::Out,
                             f.db.queryValue(QStringLiteral("select max(ID) from MYN_OutBox")).toLongLong())
                .busy;
        case BoxCommand::Receive:
            return ReceiveIntoInbox(f.db, f.api, f.account, f.password).busy;
        // The braces give this case a scope of its own. Without them the later labels would jump
        // over the initialised variables here, which C++ does not allow.
        case BoxCommand::Send: {
            RecipientList mobiles;
            mobiles.assign({QStringLiteral("13700000000")}, true);
            MessageOptions options;
            options.text = QStringLiteral("通知");
            AccountLimits limits;
            limits.balancePoints = 100000;
            limits.mobilePageChars = 70;
            SmsSender sender(f.db, f.api);
            // The same limits go in twice: as an argument of send() and inside the account that
            // the callback fills in. The callback also supplies the name and password the send
            // uses.
            const SendResult result = sender.send(mobiles, {}, options, limits, {}, [&](SendAccount &account) {
                account.name = f.account;
                account.password = f.password;
                account.limits = limits;
                return true;
            });
            // A refusal for any other reason is returned as empty, as if the send had run. The
            // locking test still notices it, since the boxes and the journal would then be
            // unchanged.
            return result.refusal.check == SendCheck::BoxesBusy ? result.refusal.message : QString();
        }
        case BoxCommand::Initialise:
            return InitialiseMessageBoxes(f.db).busy;
        }
        // Reached only with a value outside the switch. The text is not empty, so such a command
        // cannot pass for one that ran.
        return QStringLiteral("no such command");
    }
    // What the commands change: every box's rows and the gateway's requests.
    QList<qint64> boxesAndRequests()
    {
        QList<qint64> state;
        // The cast relies on the Box values running from 0 to kBoxCount - 1 without gaps.
        for (int i = 0; i < kBoxCount; ++i)
            state.append(f.rows(Box(i)));
        // The journal size stands beside the row counts so that a command which reached the
        // gateway but changed no box is seen too.
        state.append(f.sim.journalSize());
        return state;
    }

private slots:
    // Qt Test runs this once before the first test, and a failure here keeps the tests from
    // running at all.
    void initTestCase() { QVERIFY(f.setUp()); }
    // Runs before every test function and, for tests with a data table, before every row of it, so
    // the rows do not see each other's boxes.
    void init() { f.reset(); }

    void nodeTextsCountRows()
    {
        // Three rows of two recipients each: the node text must say 3, the number of rows, and not
        // 6, the number of recipients.
        for (int i = 0; i < 3; ++i)
            fileRow(Box::Failed, 2);
        QCOMPARE(BoxNodeText(Box::Failed, f.rows(Box::Failed)), QStringLiteral("失败箱【3】"));
        QVERIFY(ClearBox(f.db, Box::Failed));
        QCOMPARE(BoxNodeText(Box::Failed, f.rows(Box::Failed)), QStringLiteral("失败箱【0】"));
        // The text is built from the count handed in, without a look at the table: the inbox holds
        // no rows here and still shows 12.
        QCOMPARE(BoxNodeText(Box::In, 12), QStringLiteral("收信箱【12】"));
    }

    void clearingKeepsOtherBoxesRecipients()
    {
        // The three boxes hold 5, 7 and 3 recipients in one common table, 15 together. Each clear
        // may remove only its own share: 15 - 5 leaves 10, and 10 - 7 leaves 3.
        fileRow(Box::Out, 5);
        fileRow(Box::Sent, 7);
        fileRow(Box::Failed, 3);
        QCOMPARE(f.recipients(), 15);
        QVERIFY(ClearBox(f.db, Box::Out));
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.recipients(), 10);
        QVERIFY(ClearBox(f.db, Box::Sent));
        QCOMPARE(f.recipients(), 3);
        // Only emptying the last box with signs re-creates the table: its
        // numbering starts again.
        const qint64 before = f.db.queryValue(QStringLiteral("select max(ID) from MYN_ViceTableRecord")).toLongLong();
        // The three recipients left were filed after twelve others, so their IDs lie above 3. A
        // maximum of 3 or less would mean that one of the two earlier clears had already restarted
        // the numbering.
        QVERIFY(before > 3);
        QVERIFY(ClearBox(f.db, Box::Failed));
        QCOMPARE(f.recipients(), 0);
        // A single new recipient is enough to see the restart: it must get ID 1.
        fileRow(Box::Sent, 1);
        QCOMPARE(f.db.queryValue(QStringLiteral("select max(ID) from MYN_ViceTableRecord")).toLongLong(), 1);
    }

    void clearingTheInboxLeavesRecipients()
    {
        fileRow(Box::Sent, 4);
        // An inbox row carries its sender's number directly and has no sign, so clearing the inbox
        // has no recipients to remove. The sent row's four must survive.
        f.db.exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent) VALUES('13800138000','hi')"));
        QVERIFY(ClearBox(f.db, Box::In));
        QCOMPARE(f.rows(Box::In), 0);
        QCOMPARE(f.recipients(), 4);
    }

    void boxTimesShowInOneForm_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("received, as the gateway gives it") << "20250301101500"
                                                           << "2025-03-01 10:15:00";
        QTest::newRow("sent, as the box files it") << "2024-06-01 08:00:00"
                                                   << "2024-06-01 08:00:00";
        QTest::newRow("blanks around it") << " 2024-06-01 08:00:00 "
                                          << "2024-06-01 08:00:00";
        // Month, day and hour may have one digit on input, and the shown form pads each of them to
        // two.
        QTest::newRow("slashes, no leading zeros") << "2024/6/1 8:05:00"
                                                   << "2024-06-01 08:05:00";
        // A date without a time is shown as midnight of that day, so the shown times keep the same
        // length.
        QTest::newRow("a date alone") << "2024-06-01"
                                      << "2024-06-01 00:00:00";
        // Fourteen digits alone are not enough: the month here is 13, so no moment can be read and
        // the stored text comes back unchanged rather than altered or blank.
        QTest::newRow("fourteen digits that are no moment") << "20251301101500"
                                                            << "20251301101500";
        QTest::newRow("anything else stays") << "明天上午"
                                             << "明天上午";
        QTest::newRow("empty") << ""
                               << "";
    }
    void boxTimesShowInOneForm()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(BoxTimeText(stored), shown);
    }

    void exportFileNames_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("name");
        // The filter number picks the extension when the chosen name has none that is known: 1
        // adds .xls and 2 adds .txt.
        QTest::newRow("no extension, Excel") << "/tmp/out" << 1 << "/tmp/out.xls";
        QTest::newRow("no extension, text") << "/tmp/out" << 2 << "/tmp/out.txt";
        // A known extension in the name wins over the filter, so a .txt name stays as it is even
        // with the Excel filter chosen.
        QTest::newRow("has .txt, Excel") << "/tmp/out.txt" << 1 << "/tmp/out.txt";
        // The extension counts wherever it stands in the name. With .xls in the middle, filter 2
        // does not add .txt.
        QTest::newRow("has .xls inside") << "/tmp/a.xls.bak" << 2 << "/tmp/a.xls.bak";
        // .csv is not among the known extensions, so it is kept as part of the name and .xls
        // follows it.
        QTest::newRow("other extension") << "/tmp/out.csv" << 1 << "/tmp/out.csv.xls";
    }
    void exportFileNames()
    {
        QFETCH(QString, chosen);
        QFETCH(int, filter);
        QFETCH(QString, name);
        QCOMPARE(ExportFileName(chosen, filter), name);
    }

    void exportWritesTabSeparatedGbk()
    {
        // ClientName is NULL on purpose: the export must write an empty field for it, so that the
        // text stays in the fourth column.
        f.db.execute(QStringLiteral("INSERT INTO MYN_SentBox(ArticleCount,MobilePhone,ClientName,SmsContent,SendTime) "
                                    "VALUES(1,'13800138000',NULL,?,'2024-06-02 09:00:00')"),
                     QStringLiteral("新年快乐"));
        // fileRow fills neither the number nor the name, so this row has two empty fields in a
        // row. Its ArticleCount of 2 goes to the first column.
        fileRow(Box::Sent, 2, QStringLiteral("old"), QStringLiteral("2024-06-01 08:00:00"));
        const QString file = ExportFileName(f.home.file(QStringLiteral("记录")), 1);
        QVERIFY(file.endsWith(QLatin1String(".xls")));
        QString error;
        // The return value counts the rows written, without the header line: 2 here, although the
        // rows stand for three recipients.
        QCOMPARE(ExportBox(f.db, Box::Sent, file, &error), 2);
        const QByteArray bytes = readAll(file);
        // The comparison is byte by byte, so it fixes the line ends as well: the header line
        // closes with two carriage returns and a newline, the data lines with one carriage return
        // and a newline. The row with the later SendTime comes first.
        const QByteArray expected =
            TextCodec::toGbk(QStringLiteral("条数\t手机\t姓名\t短信内容\t发送时间\r\r\n"
                                            "1\t13800138000\t\t新年快乐\t2024-06-02 09:00:00\r\n"
                                            "2\t\t\told\t2024-06-01 08:00:00\r\n"));
        QCOMPARE(bytes, expected);
    }

    void exportToAnUnwritablePlaceFails()
    {
        fileRow(Box::Sent, 1);
        QString error;
        // The folder does not exist and the export does not create it. Failure is told by -1 in
        // place of a row count, with the reason in error.
        QCOMPARE(ExportBox(f.db, Box::Sent, f.home.file(QStringLiteral("no/such/folder/x.xls")), &error), -1);
        QVERIFY(!error.isEmpty());
    }

    void receiveStoresEveryMessage()
    {
        // Each message has its own text and number, so order and completeness can be checked. The
        // index is padded to four digits: 24 becomes 0024 and the number 13900000024, eleven
        // digits like the others.
        for (int i = 0; i < 25; ++i)
            f.sim.addInboxMessage(f.account, {QStringLiteral("回复%1").arg(i), QStringLiteral("20250301093000"),
                                              QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'))});
        const ReceiveResult result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        QCOMPARE(result.stored, 25);
        QVERIFY(!result.failed);
        QCOMPARE(result.rounds, 4); // 10, 10, 5, then the closing answer
        QCOMPARE(f.rows(Box::In), 25);
        QCOMPARE(f.column(Box::In, QStringLiteral("SmsContent")).first(), QStringLiteral("回复0"));
        // The inbox keeps the time in the fourteen digits the gateway sent. BoxTimeText turns them
        // into the readable form only for display.
        QCOMPARE(f.column(Box::In, QStringLiteral("SendTime")).first(), QStringLiteral("20250301093000"));
        QCOMPARE(f.column(Box::In, QStringLiteral("MobilePhone")).last(), QStringLiteral("13900000024"));
        QCOMPARE(ReceiveStatusText(result), QStringLiteral("共接收短信25条！"));
    }

    void receiveFailureIsReportedWithItsText()
    {
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        f.sim.setAccountFaults(f.account, faults);
        const ReceiveResult result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        QVERIFY(result.failed);
        QCOMPARE(result.stored, 0);
        // The failed round is counted, and it is not tried again.
        QCOMPARE(result.rounds, 1);
        // The text names the gateway error and also how many messages were stored before it,
        // because a failure can come after some were filed.
        QCOMPARE(ReceiveStatusText(result), QStringLiteral("接收短信失败（ReceiveSms error），本次已接收短信0条。"));
    }

    // Answers of one record each (or count) that always ask again.
    static QByteArray askAgainAnswer(int claimed, int records)
    {
        // All bytes start as zero and only those set below differ. The announced count and the
        // number of records appended are separate arguments, so a test can announce 4 and deliver
        // 3. The count goes into a single byte, which limits it to 255.
        QByteArray answer(17, '\0');
        answer[3] = 17;
        answer[7] = 16;
        answer[15] = char(claimed);
        answer[16] = 1;
        QByteArray record(175, '\0');
        record.replace(0, 4, "回复");
        record.replace(140, 8, "20250301");
        record.replace(154, 11, "13800138000");
        for (int i = 0; i < records; ++i)
            answer += record;
        return answer;
    }

    void receiveStopsAtItsBoundOfRounds()
    {
        SimFaults faults;
        // The simulator gives this same answer to every request, so the fetching would never come
        // to an end by itself. Only the bound on the rounds stops it.
        faults.rawAnswer = askAgainAnswer(1, 1);
        f.sim.setAccountFaults(f.account, faults);
        const ReceiveResult result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        // Stopping at the bound is no failure: more is set, failed is not, and the status text
        // asks the user to receive again.
        QVERIFY(result.more);
        QVERIFY(!result.failed);
        QCOMPARE(result.rounds, kMaxReceiveRounds);
        // With one record in each answer, the stored messages, the inbox rows and the requests in
        // the journal must all equal the number of rounds.
        QCOMPARE(result.stored, kMaxReceiveRounds);
        QCOMPARE(f.rows(Box::In), kMaxReceiveRounds);
        QCOMPARE(f.sim.journalSize(), kMaxReceiveRounds);
        QCOMPARE(ReceiveStatusText(result),
                 QStringLiteral("共接收短信%1条！还有短信等待接收，请再次接收短信。").arg(kMaxReceiveRounds));
    }

    void receiveFilesEachRecordAsItIsRead()
    {
        // Three records dripped, then the connection closes where a fourth
        // was announced: the three are filed although the answer failed.
        SimFaults faults;
        faults.rawAnswer = askAgainAnswer(4, 3);
        // The answer is sent in small pieces with a pause between them, so that early records are
        // complete well before the connection closes. Sent in one go, they could all arrive
        // together and the batches would prove nothing.
        faults.pieceSize = 175;
        faults.pieceDelayMs = 150;
        f.sim.setAccountFaults(f.account, faults);
        QList<int> batches;
        // The callback returns how many messages it kept, and those returns add up to
        // result.stored. This first pass keeps nothing in the database, so the inbox is still
        // empty for the second one.
        ReceiveResult result = FetchMessages(f.api, f.account, f.password, [&](const QList<TReceivedSms> &messages) {
            batches.append(int(messages.size()));
            return int(messages.size());
        });
        QVERIFY(result.failed);
        QCOMPARE(result.stored, 3);
        // Two batches suffice for the proof. Timing decides how many records are ready at once, so
        // asking for exactly three would make the test unsteady.
        QVERIFY2(batches.size() >= 2, "the records were kept only at the end of the answer");

        // The fault is still set, so the same broken answer comes again, this time with the real
        // inbox as its destination.
        result = ReceiveIntoInbox(f.db, f.api, f.account, f.password);
        QVERIFY(result.failed);
        QCOMPARE(result.stored, 3);
        QCOMPARE(f.rows(Box::In), 3);
        QCOMPARE(f.column(Box::In, QStringLiteral("MobilePhone")).first(), QStringLiteral("13800138000"));
    }

    void resendAcceptedMovesTheRowAndKeepsRecipients()
    {
        const qint64 id = fileRow(Box::Failed, 300, QStringLiteral("补发通知"), QStringLiteral("2024-06-01 10:00:00"));
        const ResendOutcome outcome = ResendRow(f.db, f.api, f.account, f.password, Box::Failed, id);
        QVERIFY(outcome.accepted);
        QCOMPARE(outcome.numbers, 300);
        ResendTotals totals;
        // The totals add up numbers, not rows: this one accepted row gives 300 in the summary.
        totals.add(outcome);
        QCOMPARE(totals.summary(), QStringLiteral("本次共发送短信 300 条，成功 300 条，失败 0 条。扣费300条。"));
        QCOMPARE(f.rows(Box::Failed), 0);
        QCOMPARE(f.rows(Box::Sent), 1);
        // The box row moves but its recipients stay where they are under the same sign. A move
        // that copied them would leave 600.
        QCOMPARE(f.recipients(), 300);
        // value(0) gives a default entry if nothing was submitted, so the checks below fail
        // cleanly instead of reading outside the list.
        const SimJournalEntry entry = f.submits().value(0);
        QCOMPARE(entry.command, QStringLiteral("SendTimeSms"));
        // The row's own SendTime becomes the schedule time, with its separators dropped. The time
        // of the resend plays no part.
        QCOMPARE(entry.fields.value(QStringLiteral("scheduleTime")).toString(), QStringLiteral("20240601100000"));
        QCOMPARE(entry.fields.value(QStringLiteral("numberCount")).toInt(), 300);
        QCOMPARE(entry.fields.value(QStringLiteral("sendFlag")).toInt(), 2);
    }

    void resendRefusedStaysOrMovesToFailed()
    {
        SimFaults faults;
        // The simulator now refuses every submit for this account, so both resends below end
        // without acceptance.
        faults.forceResult = 103;
        f.sim.setAccountFaults(f.account, faults);
        const qint64 failed = fileRow(Box::Failed, 2);
        const qint64 out = fileRow(Box::Out, 3);
        // A refused row from the failed box stays there. It must be neither removed nor filed a
        // second time, hence exactly one row.
        QVERIFY(!ResendRow(f.db, f.api, f.account, f.password, Box::Failed, failed).accepted);
        QCOMPARE(f.rows(Box::Failed), 1);
        const ResendOutcome outcome = ResendRow(f.db, f.api, f.account, f.password, Box::Out, out);
        QVERIFY(!outcome.accepted);
        // The outcome gives the numbers tried even when they were refused, which lets the totals
        // count them as failed.
        QCOMPARE(outcome.numbers, 3);
        QCOMPARE(f.rows(Box::Out), 0);
        // The refused outbox row has moved over: one row that was in the failed box already and
        // this one make 2.
        QCOMPARE(f.rows(Box::Failed), 2);
        QCOMPARE(f.rows(Box::Sent), 0);
    }

    void resendOfALongTextGoesAsALongMessage()
    {
        // 300 Chinese characters are 600 GBK bytes: a plain resend would send
        // the first 140 bytes only and still charge the page.
        const QString text = QString(300, QChar(0x957f));
        const qint64 id = fileRow(Box::Failed, 1, text);
        QVERIFY(ResendRow(f.db, f.api, f.account, f.password, Box::Failed, id).accepted);
        const SimJournalEntry entry = f.submits().value(0);
        QCOMPARE(entry.command, QStringLiteral("SendTimeLongSms"));
        // The whole text of 300 characters must be in the submit, which shows that nothing was cut
        // at 140 bytes.
        QCOMPARE(entry.fields.value(QStringLiteral("content")).toString(), text);
        // A text of exactly 140 bytes still goes as a plain message.
        f.reset();
        // Each of these characters takes two GBK bytes, so 70 of them make 140, the largest plain
        // message. One more would be 142 bytes and need the long form.
        const qint64 fits = fileRow(Box::Failed, 1, QString(70, QChar(0x957f)));
        QVERIFY(ResendRow(f.db, f.api, f.account, f.password, Box::Failed, fits).accepted);
        QCOMPARE(f.submits().value(0).command, QStringLiteral("SendTimeSms"));
    }

    void resendRowWithoutSignUsesItsNumber()
    {
        // The row has no sign, so its recipient can only come from MobilePhone. The blanks around
        // the number must be gone in the submit.
        f.db.exec(QStringLiteral("INSERT INTO MYN_FailedBox(ArticleCount,MobilePhone,SmsContent,SendTime) "
                                 "VALUES(1,' 13800138000 ','个性化',NULL)"));
        const qint64 id = f.db.lastInsertId();
        const ResendOutcome outcome = ResendRow(f.db, f.api, f.account, f.password, Box::Failed, id);
        QVERIFY(outcome.accepted);
        QCOMPARE(outcome.numbers, 1);
        const SimJournalEntry entry = f.submits().value(0);
        QCOMPARE(entry.fields.value(QStringLiteral("numbers")).toVariant().toStringList(),
                 QStringList{QStringLiteral("13800138000")});
        // A NULL SendTime does not stop the resend and is not replaced by the current time. The
        // submit gets this fixed value in the usual fourteen digits.
        QCOMPARE(entry.fields.value(QStringLiteral("scheduleTime")).toString(), QStringLiteral("18991230000000"));
    }

    void resendBoxGoesThroughEveryRowNewestFirst()
    {
        fileRow(Box::Out, 2, QStringLiteral("older"), QStringLiteral("2024-06-01 08:00:00"));
        fileRow(Box::Out, 4, QStringLiteral("newer"), QStringLiteral("2024-06-02 08:00:00"));
        QList<int> steps;
        const ResendTotals totals = ResendBox(f.db, f.api, f.account, f.password, Box::Out, [&](int row, int rows) {
            // Packs both arguments into one number to check them together: row 1 of 2 gives 12 and
            // row 2 of 2 gives 22. Rows are counted from 1, and the total stays the same as rows
            // leave the box.
            steps.append(row * 10 + rows);
            return true;
        });
        QCOMPARE(steps, QList<int>({12, 22}));
        // Accepted counts recipients: 4 from the newer row and 2 from the older one.
        QCOMPARE(totals.accepted, 6);
        QCOMPARE(totals.refused, 0);
        QCOMPARE(f.submits().value(0).fields.value(QStringLiteral("content")).toString(), QStringLiteral("newer"));
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.rows(Box::Sent), 2);
    }

    void commandsWaitWhileAnotherChangesTheirBoxes_data()
    {
        QTest::addColumn<BoxCommand>("command");
        QTest::addColumn<uint>("held");    // the boxes another command has claimed
        QTest::addColumn<bool>("shared");  // claimed as a send claims them
        QTest::addColumn<QString>("name"); // the refused command, as the user is told; empty: it runs
        QTest::newRow("clear the failed box during its resend")
            << BoxCommand::ClearFailed << ResendBoxes(Box::Failed) << false << QStringLiteral("清空失败箱");
        QTest::newRow("clear the failed box during a send")
            << BoxCommand::ClearFailed << kSendBoxes << true << QStringLiteral("清空失败箱");
        // The receive holds only the inbox, which clearing the failed box does not need, so the
        // empty name expects the command to run.
        QTest::newRow("clear the failed box during a receive")
            << BoxCommand::ClearFailed << boxBit(Box::In) << false << QString();
        QTest::newRow("clear the inbox during a receive")
            << BoxCommand::ClearIn << boxBit(Box::In) << false << QStringLiteral("清空收信箱");
        QTest::newRow("resend the failed box during a send")
            << BoxCommand::ResendFailed << kSendBoxes << true << QStringLiteral("重新发送");
        // Resends of two different boxes still exclude each other, because both may file rows in
        // the sent and the failed box.
        QTest::newRow("resend the failed box during another resend")
            << BoxCommand::ResendFailed << ResendBoxes(Box::Out) << false << QStringLiteral("重新发送");
        QTest::newRow("resend an outbox row while the drafts are cleared")
            << BoxCommand::ResendOut << boxBit(Box::Draft) << false << QString();
        QTest::newRow("receive while the inbox is cleared")
            << BoxCommand::Receive << boxBit(Box::In) << false << QStringLiteral("接收短信");
        QTest::newRow("receive during a resend")
            << BoxCommand::Receive << ResendBoxes(Box::Failed) << false << QString();
        // The resend's claim is exclusive, so it keeps out a send even though sends share their
        // boxes among themselves.
        QTest::newRow("send during a resend")
            << BoxCommand::Send << ResendBoxes(Box::Failed) << false << QStringLiteral("发送短信");
        // Both sides claim the same boxes in shared mode. This is the one row where overlapping
        // boxes do not lead to a refusal.
        QTest::newRow("send beside another send") << BoxCommand::Send << kSendBoxes << true << QString();
        QTest::newRow("initialise during a receive")
            << BoxCommand::Initialise << boxBit(Box::In) << false << QStringLiteral("数据库初始化");
    }
    void commandsWaitWhileAnotherChangesTheirBoxes()
    {
        QFETCH(BoxCommand, command);
        QFETCH(uint, held);
        QFETCH(bool, shared);
        QFETCH(QString, name);
        // Every command needs something to work on: rows in the failed box, the outbox and the
        // inbox, and a message waiting at the gateway. Otherwise a command could run and leave the
        // counts as they were, and the check for a change would fail.
        fileRow(Box::Failed, 2);
        fileRow(Box::Out, 3);
        f.db.exec(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent) VALUES('13800138000','旧')"));
        f.sim.addInboxMessage(
            f.account, {QStringLiteral("回复"), QStringLiteral("20250301093000"), QStringLiteral("13800138001")});
        const QList<qint64> before = boxesAndRequests();

        // The claim is tied to the database's file name, the same one the commands work on. The
        // label given here is what the refused command quotes to the user.
        BoxClaim other = BoxClaim::take(f.db.fileName(), held, QStringLiteral("另一项操作"),
                                        shared ? BoxClaim::Mode::Shared : BoxClaim::Mode::Exclusive);
        // Without the claim in hand the command would simply run, and the refusals expected below
        // would fail for the wrong reason.
        QVERIFY(other.held());
        if (name.isEmpty()) {
            // The other claim is still held at this point, so this shows that the two operations
            // can go on side by side.
            QCOMPARE(runCommand(command), QString());
            QVERIFY(boxesAndRequests() != before);
            return;
        }
        // Refused, and told why; nothing moved, nothing went to the gateway.
        QCOMPARE(runCommand(command),
                 QStringLiteral("“") + name + QStringLiteral("”要等“另一项操作”结束后才能进行，请稍后再试。"));
        QCOMPARE(boxesAndRequests(), before);
        // Once the other one is over, the command runs.
        other.release();
        QCOMPARE(runCommand(command), QString());
        QVERIFY(boxesAndRequests() != before);
    }

    void importsNumberFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("mobiles");
        QTest::addColumn<QStringList>("phones");
        QTest::addColumn<int>("notNumbers"); // lines left out
        QTest::addColumn<int>("repeated");
        const QString a = QStringLiteral("13800138000");
        const QString b = QStringLiteral("15912345678");
        // The second line repeats the first, so it is counted in repeated and the list keeps one
        // copy of each number.
        QTest::newRow("A, A, B") << QByteArray("13800138000\r\n13800138000\r\n15912345678\r\n") << QStringList{a, b}
                                 << QStringList() << 0 << 1;
        // Only the text before the first comma is read. The number in the second column of line
        // one is ignored, so line two is its first appearance and repeated stays 0.
        QTest::newRow("first column only")
            << QByteArray("13800138000,15912345678\n15912345678,x\n") << QStringList{a, b} << QStringList() << 0 << 0;
        // Digits that lack the leading 0 get it, for ten digits as well as eleven: 3712345678
        // becomes 03712345678 and 37123456789 becomes 037123456789.
        QTest::newRow("PHS digits get their 0")
            << QByteArray("3712345678\n1012345678\n37123456789\n") << QStringList()
            << QStringList{QStringLiteral("03712345678"), QStringLiteral("01012345678"), QStringLiteral("037123456789")}
            << 0 << 0;
        QTest::newRow("PHS written with its 0")
            << QByteArray("03712345678\n") << QStringList() << QStringList{QStringLiteral("03712345678")} << 0 << 0;
        // All six lines are left out and counted. A hyphen is not accepted here, the fourth line
        // has only 1 in its first column, and the last has eleven digits but a prefix the number
        // plan does not know.
        QTest::newRow("text that is no number") << QByteArray("hello\n0371-23456\nabc1234567\n1,123456789\n"
                                                              "1234567890\n14012345678\n")
                                                << QStringList() << QStringList() << 6 << 0;
        // Lines that are empty or hold only blanks are skipped without being counted in
        // notNumbers.
        QTest::newRow("blank lines and spaces")
            << QByteArray("\n\n  13800138000  \n\n\r\n") << QStringList{a} << QStringList() << 0 << 0;
        // The literal is split after the BOM because a hex escape takes in every hex digit that
        // follows. Written in one piece, the digits of the number would become part of the last
        // escape.
        QTest::newRow("UTF-8 BOM") << QByteArray("\xEF\xBB\xBF"
                                                 "13800138000\n")
                                   << QStringList{a} << QStringList() << 0 << 0;
        QTest::newRow("GBK names beside") << TextCodec::toGbk(QStringLiteral("13800138000,张三\n15912345678,李四\n"))
                                          << QStringList{a, b} << QStringList() << 0 << 0;
        QTest::newRow("UTF-8 names beside")
            << QStringLiteral("13800138000,张三\n").toUtf8() << QStringList{a} << QStringList() << 0 << 0;
        QTest::newRow("quoted") << QByteArray("\"13800138000\"\n") << QStringList{a} << QStringList() << 0 << 0;
        // A line with an empty first column is passed over like a blank one: it is not counted,
        // and the number in its second column is not used instead.
        QTest::newRow("first column empty")
            << QByteArray(",13800138000\n,15912345678\n") << QStringList() << QStringList() << 0 << 0;
        // Repeats are found after the 0 is added, so 3712345678 and 03712345678 are the same
        // number. With the mobile given twice that makes 2 repeats, and abc is the one line left
        // out.
        QTest::newRow("repeats and a PHS number written both ways")
            << QByteArray("13800138000\n3712345678\n13800138000\nabc\n03712345678\n") << QStringList{a}
            << QStringList{QStringLiteral("03712345678")} << 1 << 2;
        QTest::newRow("empty file") << QByteArray() << QStringList() << QStringList() << 0 << 0;
    }
    void importsNumberFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, mobiles);
        QFETCH(QStringList, phones);
        QFETCH(int, notNumbers);
        QFETCH(int, repeated);
        const NumberImportResult result = ImportNumberFile(f.db, writeFile(QStringLiteral("numbers.txt"), bytes));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.mobiles, mobiles);
        QCOMPARE(result.phones, phones);
        QCOMPARE(result.notNumbers, notNumbers);
        QCOMPARE(result.repeated, repeated);
        // The import's scratch table must be gone after every import, whatever the file held.
        QVERIFY(!f.db.tableExists(QStringLiteral("Temp")));
    }

    // 147 was dropped by the import's old pattern although it is on the list
    // of 2010; the prefixes opened since come in under the current plan.
    void importsByTheNumberPlan_data()
    {
        QTest::addColumn<NumberPlan>("plan");
        QTest::addColumn<QStringList>("mobiles");
        QTest::newRow("current") << NumberPlan::Current
                                 << QStringList{QStringLiteral("14712345678"), QStringLiteral("14512345678"),
                                                QStringLiteral("17012345678"), QStringLiteral("16612345678"),
                                                QStringLiteral("19912345678"), QStringLiteral("13800138000")};
        QTest::newRow("2010") << NumberPlan::Plan2010
                              << QStringList{QStringLiteral("14712345678"), QStringLiteral("13800138000")};
    }
    void importsByTheNumberPlan()
    {
        QFETCH(NumberPlan, plan);
        QFETCH(QStringList, mobiles);
        // The plan is a global setting that outlasts the test, and the fixture is not relied on to
        // restore it.
        SetActiveNumberPlan(plan);
        // Three of the nine numbers, 14012345678, 15412345678 and 17406123456, are in neither
        // expected list. The current plan takes the other six, the 2010 plan only two of them.
        const QByteArray bytes("14712345678\n14512345678\n17012345678\n16612345678\n19912345678\n"
                               "14012345678\n15412345678\n17406123456\n13800138000\n");
        const NumberImportResult result = ImportNumberFile(f.db, writeFile(QStringLiteral("plan.txt"), bytes));
        // Set back before the first check: a failing QVERIFY returns at once, and the tests after
        // it would then run under the wrong plan.
        SetActiveNumberPlan(NumberPlan::Current);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.mobiles, mobiles);
        // A mobile number that the plan rejects must be left out, not filed among the PHS numbers.
        QVERIFY(result.phones.isEmpty());
    }

    void importOfABinaryOrMissingFileFails()
    {
        QByteArray binary(4096, '\0');
        // 131 is odd, so its multiples modulo 256 run through every byte value before they repeat,
        // 16 times in 4096 bytes. The file thus holds zeros and control bytes throughout.
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 131) & 0xff);
        const NumberImportResult bad = ImportNumberFile(f.db, writeFile(QStringLiteral("binary.csv"), binary));
        QVERIFY(!bad.ok);
        QVERIFY(!bad.error.isEmpty());
        QVERIFY(bad.mobiles.isEmpty() && bad.phones.isEmpty());
        // This name is never written, so the import meets a file that does not exist.
        const NumberImportResult missing = ImportNumberFile(f.db, f.home.file(QStringLiteral("nothing.txt")));
        QVERIFY(!missing.ok);
        // A failed import leaves no scratch table for the next one.
        const NumberImportResult next =
            ImportNumberFile(f.db, writeFile(QStringLiteral("next.csv"), QByteArray("13800138000\n")));
        QVERIFY(next.ok);
        QCOMPARE(next.mobiles.size(), 1);
    }

    void importsAMillionLines()
    {
        QByteArray bytes;
        // A line is eleven digits and two line-end bytes, so a million of them need 13,000,000
        // bytes. Reserving a little more avoids repeated copying as the buffer grows.
        bytes.reserve(14000000);
        for (int i = 0; i < 1000000; ++i) {
            // The remainder runs from 0 to 599,999, so the first 600,000 lines are all different
            // and the rest repeat them. The LL suffix keeps the sum in 64 bits, as these numbers
            // do not fit into 32.
            bytes += QByteArray::number(13000000000LL + (i % 600000)); // 400 000 repeats
            bytes += "\r\n";
        }
        const NumberImportResult result = ImportNumberFile(f.db, writeFile(QStringLiteral("million.txt"), bytes));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.mobiles.size(), 600000);
        QCOMPARE(result.repeated, 400000);
        // The result keeps the order of first appearance, so the first and the last number are
        // known.
        QCOMPARE(result.mobiles.first(), QStringLiteral("13000000000"));
        QCOMPARE(result.mobiles.last(), QStringLiteral("13000599999"));
    }

    void importsAFileNameWithBrackets()
    {
        // The name contains the characters that end a bracketed name or a quoted text in SQL. An
        // import that put the file name into a statement unescaped would break on it.
        const NumberImportResult result =
            ImportNumberFile(f.db, writeFile(QStringLiteral("a].[b'.txt"), QByteArray("13800138000\n")));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.mobiles, QStringList{QStringLiteral("13800138000")});
    }
};

// Needs no display, as only a QCoreApplication is created. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMailboxes)
#include "TestMailboxes.moc"
