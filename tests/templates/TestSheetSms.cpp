// The spreadsheet-driven send's core on real workbooks (written by
// libxlsxwriter, and saved as .xls by LibreOffice) and a copy of the shipped
// database; the sends go to the gateway simulator over TCP.

#include "sending/SendingFixture.h"
#include "sheets/SheetTestSupport.h"
#include "templates/SheetSmsFixtures.h"

#include "sending/ForbiddenWords.h"
#include "sending/NumberImport.h"
#include "sending/OptOut.h"
#include "templates/SheetSms.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

// Writes a header and the given number of rows with two columns, number and text, so callers read
// it with Source(path, false). Row r holds 13800000000 + r and the text 第r; rows 10, 20, 30 and so
// on have no number. False when the workbook cannot be created or written.
bool WriteManyRows(const QString &path, int rows)
{
    lxw_workbook_options options{};
    // Constant memory mode flushes a row once a later one is started, so cells have to be written
    // row by row, from top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < 2; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        // Every tenth row has no number.
        if (r % 10 != 0)
            worksheet_write_number(sheet, lxw_row_t(r), 0, 13800000000.0 + r, nullptr);
        // Kept in a variable because the pointer passed below must stay valid during the call.
        const QByteArray text = QStringLiteral("第%1").arg(r).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(r), 1, text.constData(), nullptr);
    }
    // Closing writes the file and frees the workbook, so an error in writing it shows up here.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Maps the columns by their header names. Without withTime the time column stays unset, for
// workbooks that have no such column.
SheetSmsSource Source(const QString &path, bool withTime = true)
{
    SheetSmsSource source;
    source.path = path;
    source.numberColumn = QStringLiteral("手机号");
    source.textColumn = QStringLiteral("短信内容");
    if (withTime)
        source.timeColumn = QStringLiteral("发送时间");
    return source;
}

// Flattens the rows into number, text and time text, in that order, so one QCOMPARE covers whole
// rows.
QList<QStringList> Cells(const std::vector<SheetSmsRow> &rows)
{
    QList<QStringList> cells;
    for (const SheetSmsRow &row : rows)
        cells.append({row.number, row.text, row.timeText});
    return cells;
}

} // namespace

// Follows a workbook through its stages: ReadSheetSmsRows() turns it into rows, SendSheetRows() or
// SaveSheetDrafts() files them, and the checks read the boxes and the simulator's journal. The
// command line tests take the same path in a separate process that works on the fixture's home and
// simulator. The two source workbooks are written once per run and are not changed afterwards,
// while init() resets the fixture before each test. Clock and limits are passed in, so the
// expected times and pages do not depend on the day of the run.
class TestSheetSms : public QObject
{
    Q_OBJECT

    SendingFixture f;
    QTemporaryDir m_dir;
    QString m_xlsx; // the message sheet as written
    QString m_xls;  // the same, saved by LibreOffice

    // Many counts below depend on these six lines. Five have a number; of those, 8613800000002
    // starts with neither 1 nor 0 and cannot be sent, which leaves four. The first text has spaces
    // to trim, the fifth time starts with a marker that does not come back when the sheet is read,
    // and the last time is not a date.
    const std::vector<SheetLine> m_lines = {
        {"13800000001", "  您好，明天开会。 ", ""},
        {"02012345678", "小灵通的话", "2027-02-03 08:30:00"},
        {"", "没有号码的一行", ""},
        {"8613800000002", "以8开头", ""},
        {"13800000003", "定时", "@2027-03-04 09:15:00"},
        {"13800000004", "时间写错", "下周一"},
    };

    // Pages of ten characters make the short test texts split: the fifteen-character one gives 10
    // + 5.
    AccountLimits limits(qint64 balancePoints = 100000000) const
    {
        AccountLimits l;
        l.balancePoints = balancePoints;
        l.mobilePageChars = 10;
        return l;
    }
    // Stands in for the login. It fills in the account and its limits, then reports whether the
    // gateway was reached. The arguments are captured by value because the callback runs after
    // this method has returned.
    SmsSender::GoOnline online(bool reachable = true, qint64 balancePoints = 100000000)
    {
        return [this, reachable, balancePoints](SendAccount &account) {
            account.name = f.account;
            account.password = f.password;
            account.limits = limits(balancePoints);
            return reachable;
        };
    }
    // A fixed clock ahead of the scheduled times in the sheets. A row whose time cannot be read
    // goes out with exactly this moment, 20261231100000.
    const QDateTime m_now = QDateTime(QDate(2026, 12, 31), QTime(10, 0));
    // The worksheet of the send cases, read as the window reads it.
    SheetSmsRows sendRows()
    {
        const QString path = m_dir.filePath(QStringLiteral("send.xlsx"));
        std::vector<SheetLine> lines = m_lines;
        lines.push_back({"13800000001", "第二条给同一个号码，比十个字长", ""});
        lines.push_back({"13800000005", "这里有违禁词", "2027-05-01 12:00:00"});
        lines.push_back({"13800000006", "", ""});
        if (!WriteMessageSheet(path, lines))
            return {};
        SheetSmsRows read;
        QString error;
        if (!ReadSheetSmsRows(Source(path), kSheetSmsMaxRows, read, &error))
            qWarning() << error;
        return read;
    }
    // Runs the send with one forbidden word and the fixed clock. The limits passed here cut the
    // pages; the ones the sender checks against arrive through goOnline.
    SheetSendResult send(SmsSender &sender, const SheetSmsRows &read, const SmsSender::GoOnline &goOnline)
    {
        SheetSendResult result = SendSheetRows(
            sender, f.db, read.rows, ForbiddenWords::fromLines({QStringLiteral("违禁词")}), limits(), goOnline, m_now);
        // Rows without a number are dropped by the reader and do not reach SendSheetRows(), so
        // their count is carried over for the summary.
        result.emptyNumbers = read.emptyNumbers;
        return result;
    }

    // moyun-cli send-sheet against the simulator; its exit code, -1 when it hangs.
    int cli(const QStringList &arguments, QString *out)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The password travels in the environment and does not appear among the arguments.
        environment.insert(QStringLiteral("MOYUN_PASSWORD"), f.password);
        process.setProcessEnvironment(environment);
        // The options for home, gateway and account come before the command name, the command's
        // own arguments after it.
        process.start(BuiltProgram(QStringLiteral("moyun-cli")),
                      QStringList{QStringLiteral("--home"), f.home.path(), QStringLiteral("--gateway"),
                                  QStringLiteral("127.0.0.1:%1").arg(f.sim.port()), QStringLiteral("--account"),
                                  f.account, QStringLiteral("send-sheet")} +
                          arguments);
        // Two minutes bound a hanging process. The output is left unset in that case, so callers
        // check the status first.
        if (!process.waitForFinished(120000))
            return -1;
        *out = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
        // A crash gives -2, which no expected exit status here equals. The output holds standard
        // output followed by standard error, so a check finds its text in either stream.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(f.setUp());
        QVERIFY(m_dir.isValid());
        // The name is not ASCII, so reading it also covers the encoding of paths.
        m_xlsx = m_dir.filePath(QStringLiteral("短信.xlsx"));
        QVERIFY(WriteMessageSheet(m_xlsx, m_lines));
        QString error;
        // Converted once for the run, since starting LibreOffice is slow. Without a usable
        // LibreOffice the whole test class fails at this point.
        const QStringList converted = ConvertWithLibreOffice({m_xlsx}, QStringLiteral("xls:MS Excel 97"),
                                                             m_dir.filePath(QStringLiteral("lo")), &error);
        QVERIFY2(converted.size() == 1, qPrintable(error));
        m_xls = converted.constFirst();
    }
    void init() { f.reset(); }

    // The rows of both formats: trimmed cells, number cells as their
    // digits, date cells as "yyyy-mm-dd hh:mm:ss", the row without a number
    // left out and counted.
    void readsTheMappedColumns_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls by LibreOffice") << true;
    }
    // Runs with the same expected rows for both formats, so a difference between the two readers
    // shows up as a failure. Six lines give five rows and one empty number; the text 下周一 is kept
    // as read, because times are interpreted only when sending.
    void readsTheMappedColumns()
    {
        QFETCH(bool, xls);
        SheetSmsRows read;
        QString error;
        QVERIFY2(ReadSheetSmsRows(Source(xls ? m_xls : m_xlsx), kSheetSmsMaxRows, read, &error), qPrintable(error));
        QCOMPARE(Cells(read.rows), R({{"13800000001", "您好，明天开会。", ""},
                                      {"02012345678", "小灵通的话", "2027-02-03 08:30:00"},
                                      {"8613800000002", "以8开头", ""},
                                      {"13800000003", "定时", "2027-03-04 09:15:00"},
                                      {"13800000004", "时间写错", "下周一"}}));
        QCOMPARE(read.emptyNumbers, 1);
        // Six lines are far below the row limit, so nothing was cut off.
        QVERIFY(!read.cut);
    }

    // Without the header row the first row is data and the columns are F1, F2, ...
    void withoutHeaderColumnsArePositional()
    {
        SheetSmsSource source;
        source.path = m_xlsx;
        source.header = false;
        source.numberColumn = QStringLiteral("F1");
        source.textColumn = QStringLiteral("F2");
        SheetSmsRows read;
        QString error;
        QVERIFY2(ReadSheetSmsRows(source, 2, read, &error), qPrintable(error));
        QCOMPARE(Cells(read.rows), R({{"手机号", "短信内容", ""}, {"13800000001", "您好，明天开会。", ""}}));
        QVERIFY(read.cut);
    }

    // The message has to quote the column asked for and also show the columns the sheet does have.
    // The quotes in the first check matter: without them 短信内容 alone would satisfy both.
    void aMissingColumnIsNamed()
    {
        SheetSmsSource source = Source(m_xlsx);
        source.textColumn = QStringLiteral("内容");
        SheetSmsRows read;
        QString error;
        QVERIFY(!ReadSheetSmsRows(source, 0, read, &error));
        QVERIFY2(error.contains(QStringLiteral("“内容”")) && error.contains(QStringLiteral("短信内容")),
                 qPrintable(error));
        // A file that does not exist also fails with a message; an empty one is kept for
        // cancelling.
        source = Source(m_dir.filePath(QStringLiteral("无此文件.xlsx")));
        QVERIFY(!ReadSheetSmsRows(source, 0, read, &error));
        QVERIFY(!error.isEmpty());
    }

    // 600 rows load 500; the rows without a number among them are left out
    // after that cut, so fewer remain.
    void theCutComesBeforeEmptyNumbersAreLeftOut()
    {
        const QString path = m_dir.filePath(QStringLiteral("600.xlsx"));
        QVERIFY(WriteManyRows(path, 600));
        SheetSmsRows read;
        QString error;
        int reports = 0;
        // The progress callback doubles as the stop switch: true goes on, false cancels.
        QVERIFY2(ReadSheetSmsRows(Source(path, false), kSheetSmsMaxRows, read, &error,
                                  [&reports](double) {
                                      ++reports;
                                      return true;
                                  }),
                 qPrintable(error));
        QCOMPARE(int(read.rows.size()), 450);
        QCOMPARE(read.emptyNumbers, 50);
        QVERIFY(read.cut);
        QCOMPARE(read.rows.back().text, QStringLiteral("第499"));
        QVERIFY(reports > 1);
        // Cancelling returns false like a failure, and only the empty message tells the two apart.
        QVERIFY(!ReadSheetSmsRows(Source(path, false), 0, read, &error, [](double) { return false; }));
        QVERIFY(error.isEmpty()); // cancelled
    }

    // The loader's number mode: one column into the two lists, with the
    // filters of the number file import (a PHS number keeps its 0, a number
    // of neither kind is counted, repeats are dropped).
    void numberModeFillsBothLists_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls by LibreOffice") << true;
    }
    // Of the six lines, three mobiles and one PHS number are taken in sheet order. The number
    // starting with 8 is counted as not a number, while the empty cell is not counted at all.
    void numberModeFillsBothLists()
    {
        QFETCH(bool, xls);
        const NumberImportResult numbers =
            ImportSheetNumbers(f.db, xls ? m_xls : m_xlsx, QString(), true, QStringLiteral("手机号"));
        QVERIFY2(numbers.ok, qPrintable(numbers.error));
        QCOMPARE(numbers.mobiles, L({"13800000001", "13800000003", "13800000004"}));
        QCOMPARE(numbers.phones, L({"02012345678"}));
        QCOMPARE(numbers.notNumbers, 1);

        // Read without a header, the title cell becomes data and is the one entry counted as not a
        // number. The repeated mobile is kept once and counted once; the empty cell again goes
        // uncounted.
        const QString many = m_dir.filePath(QStringLiteral("repeats.xlsx"));
        QVERIFY(WriteMessageSheet(many, {{"13800000001", "a", ""}, {"13800000001", "b", ""}, {"", "c", ""}}));
        const NumberImportResult repeats = ImportSheetNumbers(f.db, many, QString(), false, QStringLiteral("F1"));
        QVERIFY2(repeats.ok, qPrintable(repeats.error));
        QCOMPARE(repeats.mobiles, L({"13800000001"}));
        QCOMPARE(repeats.repeated, 1);
        QCOMPARE(repeats.notNumbers, 1); // the header read as data

        // An unknown column fails the import with an error naming it, instead of returning empty
        // lists.
        const NumberImportResult missing = ImportSheetNumbers(f.db, m_xlsx, QString(), true, QStringLiteral("号码"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.contains(QStringLiteral("号码")));
    }

    // A long column reports its progress; stopped, it imports nothing.
    void numberModeReportsProgressAndStops()
    {
        const QString path = m_dir.filePath(QStringLiteral("numbers600.xlsx"));
        QVERIFY(WriteManyRows(path, 600));
        int reports = 0;
        const NumberImportResult all =
            ImportSheetNumbers(f.db, path, QString(), true, QStringLiteral("手机号"), [&reports](double) {
                ++reports;
                return true;
            });
        QVERIFY2(all.ok, qPrintable(all.error));
        QCOMPARE(all.mobiles.size(), 540);
        QVERIFY(reports >= 2);
        const NumberImportResult stopped =
            ImportSheetNumbers(f.db, path, QString(), true, QStringLiteral("手机号"), [](double) { return false; });
        // Unlike reading message rows, the import has its own flag for being stopped. No partial
        // list is handed back, so a caller cannot take half a column for the whole.
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.ok);
        QVERIFY(stopped.mobiles.isEmpty());
    }

    // Seventy characters are longer than both page lengths. A mobile splits by the length passed,
    // 60 + 10, or stays whole when that is 0; a PHS number splits at 58 + 12 whatever the mobile
    // length is.
    void pagesOfARow_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("mobilePageChars");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("preview");
        const QString seventy = QString(70, QLatin1Char('a'));
        QTest::newRow("mobile, split") << "13800000001" << 60 << seventy
                                       << QStringList{seventy.left(60), seventy.mid(60)}
                                       << QStringList{seventy.left(60), seventy.mid(60)};
        QTest::newRow("mobile, no page length")
            << "13800000001" << 0 << seventy << QStringList{seventy} << QStringList{seventy};
        QTest::newRow("PHS at 58") << "02012345678" << 60 << seventy << QStringList{seventy.left(58), seventy.mid(58)}
                                   << QStringList{seventy.left(58), seventy.mid(58)};
        // The send has no way to deliver to such a number and gets no pages, yet the preview still
        // shows the text.
        QTest::newRow("other: no pages, preview as PHS")
            << "8613800000002" << 60 << seventy << QStringList{} << QStringList{seventy.left(58), seventy.mid(58)};
        QTest::newRow("empty text") << "13800000001" << 60 << QString() << QStringList{} << QStringList{};
    }
    // Checks the pages for sending and for the preview together. They differ for a number of
    // neither kind; elsewhere the preview shows exactly what would be sent.
    void pagesOfARow()
    {
        QFETCH(QString, number);
        QFETCH(int, mobilePageChars);
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, preview);
        QCOMPARE(SheetRowPages(number, text, mobilePageChars), pages);
        QCOMPARE(SheetPreviewPages(number, text, mobilePageChars), preview);
    }

    // A text that gives no valid date and time means now, including one in the right format for a
    // day that does not exist, such as 30 February.
    void rowTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at"); // empty: now
        QTest::newRow("as the boxes write it") << "2027-02-03 08:30:00"
                                               << "2027-02-03 08:30:00";
        QTest::newRow("slashes, no seconds") << "2027/2/3 8:30"
                                             << "2027-02-03 08:30:00";
        QTest::newRow("no date") << "下周一"
                                 << "";
        QTest::newRow("no such day") << "2027-02-30 08:30:00"
                                     << "";
    }
    void rowTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, at);
        // Passed in explicitly, so the fallback can be compared for equality.
        const QDateTime now(QDate(2026, 12, 31), QTime(10, 0));
        const QDateTime expected =
            at.isEmpty() ? now : QDateTime::fromString(at, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QCOMPARE(SheetRowTime(text, now), expected);
    }

    // Row by row: each row its own pages to its own number (a number on
    // two rows gets both), at once or scheduled for its time (an unreadable
    // time: now), mobile rows first; the forbidden row filed once, whole, in
    // the failed box; the rows left out said in the summary.
    void sendsEveryRowThroughTheOutbox()
    {
        const SheetSmsRows read = sendRows();
        QCOMPARE(int(read.rows.size()), 8);
        SmsSender sender(f.db, f.api);
        const SheetSendResult result = send(sender, read, online());
        QVERIFY2(result.ran(), qPrintable(result.send.refusal.message));

        // Each request becomes one string of command, numbers, content and schedule time. An
        // immediate send has no schedule time, so its string ends in a space.
        QStringList requests;
        for (const SimJournalEntry &entry : f.submits())
            requests
                << entry.command + QLatin1Char(' ') +
                       entry.fields.value(QStringLiteral("numbers")).toVariant().toStringList().join(QLatin1Char(',')) +
                       QLatin1Char(' ') + entry.fields.value(QStringLiteral("content")).toString() + QLatin1Char(' ') +
                       entry.fields.value(QStringLiteral("scheduleTime")).toString();
        // The row with the unreadable time still goes out as a scheduled send, set to the fixed
        // clock. The PHS row is second in the sheet but comes last, after the mobile rows, which
        // keep their sheet order.
        QCOMPARE(requests,
                 L({"SendSms 13800000001 您好，明天开会。 ", "SendTimeSms 13800000003 定时 20270304091500",
                    "SendTimeSms 13800000004 时间写错 20261231100000", "SendSms 13800000001 第二条给同一个号码， ",
                    "SendSms 13800000001 比十个字长 ", "SendTimeSms 02012345678 小灵通的话 20270203083000"}));
        QCOMPARE(result.send.sent, 6);
        QCOMPARE(result.send.failed, 0);
        // The outbox holds pages only on their way; each has moved on by the end of the run.
        QCOMPARE(f.rows(Box::Out), 0);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("MobilePhone")),
                 L({"13800000001", "13800000003", "13800000004", "13800000001", "13800000001", "02012345678"}));
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SendTime")).at(1), QStringLiteral("2027-03-04 09:15:00"));
        QCOMPARE(f.column(Box::Failed, QStringLiteral("SmsContent")), L({"这里有违禁词"}));
        // The forbidden row keeps its own send time in the failed box, so it is not lost with the
        // refusal.
        QCOMPARE(f.column(Box::Failed, QStringLiteral("SendTime")), L({"2027-05-01 12:00:00"}));
        QCOMPARE(result.forbidden, 1);

        // The first figure counts pages, not rows.
        const QString summary = result.summary();
        QVERIFY2(summary.startsWith(QStringLiteral("本次共发送短信 6 条，成功 6 条，失败 0 条。")),
                 qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("内容有非法字符（如【违禁词】）的 1 行没有发送，已保存到失败箱。")),
                 qPrintable(summary));
        // The count of 3 adds up rows turned away at different stages: the one without a number
        // comes from the reader, the other two from the send.
        QVERIFY2(summary.contains(QStringLiteral("另有 3 行没有发送：1 行的号码既不以1也不以0开头，1 行没有号码，"
                                                 "1 行没有短信内容。")),
                 qPrintable(summary));
    }

    // Pages the gateway refuses go to the failed box; a number on the
    // opt-out list is left out of every row it is on.
    void refusedPagesAndOptedOutNumbers()
    {
        QVERIFY(AddOptOut(f.db, QStringLiteral("13800000001"), QStringLiteral("2025-01-01 00:00:00")));
        SimFaults faults;
        faults.forceResult = 5;
        faults.commands = QStringList{QStringLiteral("SendTimeSms")};
        f.sim.setAccountFaults(f.account, faults);
        SmsSender sender(f.db, f.api);
        const SheetSendResult result = send(sender, sendRows(), online());
        // The fault is lifted before the checks, so a failing check cannot leave it in force for
        // later tests.
        f.sim.setAccountFaults(f.account, {});
        QVERIFY(result.ran());
        QCOMPARE(result.send.sent, 0);
        QCOMPARE(result.send.failed, 3);
        // Counts numbers, not rows: the opted-out number is on two rows and appears once.
        QCOMPARE(result.send.optedOut, 1);
        for (const SimJournalEntry &entry : f.submits())
            QVERIFY(!entry.fields.value(QStringLiteral("numbers"))
                         .toVariant()
                         .toStringList()
                         .contains(QStringLiteral("13800000001")));
        // The three refused pages come first and the forbidden row last. The failed figure above
        // is 3 because it covers refused pages and not the forbidden row.
        QCOMPARE(f.column(Box::Failed, QStringLiteral("MobilePhone")),
                 L({"13800000003", "13800000004", "02012345678", "13800000005"}));
        QVERIFY(result.summary().contains(QStringLiteral("已退订的 1 个号码没有发送。")));
    }

    // A send that does not run files nothing, not even the forbidden row.
    void aSendThatDoesNotRunFilesNothing_data()
    {
        // The first column picks the obstacle: 0 makes the login fail, 1 lowers the balance to 50,
        // 2 adds an emoji to the first row. The second is the check expected to refuse the send.
        QTest::addColumn<int>("why");
        QTest::addColumn<int>("check");
        QTest::newRow("offline") << 0 << int(SendCheck::Offline);
        QTest::newRow("the rows' pages exceed the balance") << 1 << int(SendCheck::Balance);
        QTest::newRow("a character GBK lacks, nobody asked") << 2 << int(SendCheck::LossyText);
    }
    // sendRows() includes the forbidden row, so empty boxes at the end show that it is filed only
    // after the checks before a send have passed.
    void aSendThatDoesNotRunFilesNothing()
    {
        QFETCH(int, why);
        QFETCH(int, check);
        SheetSmsRows read = sendRows();
        if (why == 2)
            read.rows.front().text += QStringLiteral("😀");
        // No callback for lossy text is set here, which counts as a refusal;
        // aLossyRowGoesWhenAllowed() sets one.
        SmsSender sender(f.db, f.api);
        // Six pages cost 60 points: 50 is enough for the rows' count, not their pages.
        const SheetSendResult result = send(sender, read, online(why != 0, why == 1 ? 50 : 100000000));
        QVERIFY(!result.ran());
        QCOMPARE(int(result.send.refusal.check), check);
        QVERIFY(f.submits().isEmpty());
        for (const Box box : {Box::Out, Box::Sent, Box::Failed})
            QCOMPARE(f.rows(box), 0);
    }

    // Allowed, a text with such a character goes out as it is.
    void aLossyRowGoesWhenAllowed()
    {
        SheetSmsRows read = sendRows();
        read.rows.front().text += QStringLiteral("😀");
        SmsSender sender(f.db, f.api);
        QStringList asked;
        sender.setOnLossyText([&asked](const QStringList &characters) {
            asked = characters;
            return true;
        });
        QCOMPARE(SheetRowsLossyCharacters(read.rows), QStringList{QStringLiteral("😀")});
        const SheetSendResult result = send(sender, read, online());
        QVERIFY(result.ran());
        QCOMPARE(asked, QStringList{QStringLiteral("😀")});
        QCOMPARE(result.send.sent, 6);
    }

    // The command sends the rows of the workbook LibreOffice saved and
    // prints the summary; --drafts saves them without a login.
    void cliSendsOrSavesDrafts()
    {
        const QStringList columns{QStringLiteral("--number"), QStringLiteral("手机号"), QStringLiteral("--text"),
                                  QStringLiteral("短信内容"), QStringLiteral("--time"), QStringLiteral("发送时间")};
        QString out;
        QCOMPARE(cli(QStringList{m_xls} + columns, &out), 0);
        QVERIFY2(out.contains(QStringLiteral("本次共发送短信 4 条，成功 4 条，失败 0 条。")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("另有 2 行没有发送：1 行的号码既不以1也不以0开头，1 行没有号码。")),
                 qPrintable(out));
        QCOMPARE(f.rows(Box::Sent), 4);
        QCOMPARE(f.column(Box::Sent, QStringLiteral("SmsContent")).at(0), QStringLiteral("您好，明天开会。"));

        // Empties the boxes and the journal, so the draft counts are not mixed with the send
        // before.
        f.reset();
        // With connections refused, a draft run that tried to log in could not succeed.
        f.sim.setFaults([] {
            SimFaults down;
            down.refuseConnections = true;
            return down;
        }());
        QCOMPARE(cli(QStringList{m_xlsx, QStringLiteral("--drafts")} + columns, &out), 0);
        f.sim.setFaults({});
        QVERIFY2(out.contains(QStringLiteral("已保存 5 条短信到草稿箱。")), qPrintable(out));
        QCOMPARE(f.rows(Box::Draft), 5);
        QVERIFY(f.submits().isEmpty());
    }

    // A row with a character GBK cannot carry is refused, naming it, unless --allow-lossy.
    void cliRefusesLossyRowsUnlessAllowed()
    {
        const QString path = m_dir.filePath(QStringLiteral("lossy.xlsx"));
        QVERIFY(WriteMessageSheet(path, {{"13800000001", "你好😀", ""}}));
        const QStringList arguments{path, QStringLiteral("--number"), QStringLiteral("手机号"),
                                    QStringLiteral("--text"), QStringLiteral("短信内容")};
        QString out;
        QCOMPARE(cli(arguments, &out), 1);
        QVERIFY2(out.contains(QStringLiteral("😀")) && out.contains(QStringLiteral("--allow-lossy")), qPrintable(out));
        QVERIFY(f.submits().isEmpty());
        QCOMPARE(cli(arguments + QStringList{QStringLiteral("--allow-lossy")}, &out), 0);
        QCOMPARE(f.rows(Box::Sent), 1);
    }

    // Leaving out a required option gives status 64, while a column or sheet the workbook lacks
    // gives 1. In each case the output has to name what was wrong.
    void cliRefusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::newRow("no text column") << QStringList{QStringLiteral("--number"), QStringLiteral("手机号")} << 64
                                        << "--text COLUMN";
        QTest::newRow("no such column") << QStringList{QStringLiteral("--number"), QStringLiteral("号码"),
                                                       QStringLiteral("--text"), QStringLiteral("短信内容")}
                                        << 1 << "“号码”";
        QTest::newRow("no such sheet") << QStringList{QStringLiteral("--sheet"),  QStringLiteral("无此表"),
                                                      QStringLiteral("--number"), QStringLiteral("F1"),
                                                      QStringLiteral("--text"),   QStringLiteral("F2")}
                                       << 1 << "无此表";
    }
    // The workbook path goes first, followed by the arguments of the case. A refusal must come
    // before anything is submitted.
    void cliRefusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, says);
        QString out;
        QCOMPARE(cli(QStringList{m_xlsx} + arguments, &out), status);
        QVERIFY2(out.contains(says), qPrintable(out));
        QVERIFY(f.submits().isEmpty());
    }

    // Drafts need no login: every row with its whole text and its time text
    // exactly as read; no send time when there is none.
    void savesEveryRowAsADraft()
    {
        SheetSmsRows read;
        QString error;
        QVERIFY(ReadSheetSmsRows(Source(m_xlsx), kSheetSmsMaxRows, read, &error));
        const SheetDraftsResult saved = SaveSheetDrafts(f.db, read.rows);
        QCOMPARE(saved.saved, 5);
        QCOMPARE(saved.failed, 0);
        QCOMPARE(f.column(Box::Draft, QStringLiteral("MobilePhone")),
                 L({"13800000001", "02012345678", "8613800000002", "13800000003", "13800000004"}));
        QCOMPARE(f.column(Box::Draft, QStringLiteral("SmsContent")).at(0), QStringLiteral("您好，明天开会。"));
        const QStringList times = f.column(Box::Draft, QStringLiteral("SendTime"));
        QCOMPARE(times.at(1), QStringLiteral("2027-02-03 08:30:00"));
        QCOMPARE(times.at(4), QStringLiteral("下周一"));
        QVERIFY(!times.at(0).isEmpty()); // the column's default, the time of saving
        QVERIFY(f.submits().isEmpty());
    }

    // A row the database refuses is counted; the others are saved.
    void aRefusedDraftRowLeavesTheOthers()
    {
        // A temporary trigger belongs to this connection and does not change the stored schema. It
        // refuses one number, and ABORT undoes just that insert.
        f.db.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_draft BEFORE INSERT ON MYN_DraftBox "
                                 "WHEN NEW.MobilePhone = '13800000003' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const std::vector<SheetSmsRow> rows = {{QStringLiteral("13800000001"), QStringLiteral("一"), QString()},
                                               {QStringLiteral("13800000003"), QStringLiteral("二"), QString()},
                                               {QStringLiteral("13800000004"), QStringLiteral("三"), QString()}};
        const SheetDraftsResult saved = SaveSheetDrafts(f.db, rows);
        // Dropped before the checks, so a failing one cannot leave the trigger to disturb later
        // tests.
        f.db.exec(QStringLiteral("DROP TRIGGER refuse_draft"));
        QCOMPARE(saved.saved, 2);
        QCOMPARE(saved.failed, 1);
        // The database's own message is passed on to the caller.
        QVERIFY(saved.error.contains(QStringLiteral("refused")));
        QCOMPARE(f.column(Box::Draft, QStringLiteral("SmsContent")), L({"一", "三"}));
    }
};

// No widgets are involved, so the guiless main is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestSheetSms)
#include "TestSheetSms.moc"
