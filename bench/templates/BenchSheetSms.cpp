// Spreadsheet-driven sending benchmark: a worksheet of 10 000 rows (one in
// ten with its own send time) written by libxlsxwriter, read and sent through
// the gateway simulator, beside its floor measured in the same run (the same
// 10 000 requests alone, plus the same box and recipient rows inserted in one
// transaction), and the longest stall of the event loop during the send (a
// 1 ms timer's longest gap). Prints its figures; the goals are in the lines
// it prints.

#include "../common/BenchGateway.h"
#include "../common/BenchRun.h"
#include "templates/SheetSms.h"

#include "sending/ForbiddenWords.h"
#include "sending/SmsSender.h"

#include "GatewaySimulator.h"
#include "app/AppDatabase.h"
#include "gateway/BCS_API.h"
#include "gateway/ExchangeThread.h"
#include "gateway/SubmitPage.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 10000;
constexpr int kRounds = 3;
// Used in place of the clock, so the time written in writeSheet lies almost five days ahead on
// whatever day the benchmark runs.
const QDateTime kNow(QDate(2026, 12, 31), QTime(10, 0));

bool writeSheet(const QString &path)
{
    lxw_workbook_options options{};
    // Each row is flushed to disk when a later one begins, so cells must be written row by row
    // from the top; a cell for an earlier row would be lost.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    // main names these three headers again as the source columns, so a change here has to be made
    // there too.
    worksheet_write_string(sheet, 0, 0, "手机号", nullptr);
    worksheet_write_string(sheet, 0, 1, "短信内容", nullptr);
    worksheet_write_string(sheet, 0, 2, "发送时间", nullptr);
    for (int r = 1; r <= kRows; ++r) {
        // A numeric cell rather than text; a double holds these eleven digits exactly.
        worksheet_write_number(sheet, lxw_row_t(r), 0, 13800000000.0 + r, nullptr);
        const QByteArray text = QStringLiteral("尊敬的客户%1：您的订单已发货，请注意查收。").arg(r).toUtf8();
        worksheet_write_string(sheet, lxw_row_t(r), 1, text.constData(), nullptr);
        // Rows 10, 20 and so on up to 10 000 are scheduled, 1000 in all; the others have no cell
        // in this column.
        if (r % 10 == 0)
            worksheet_write_string(sheet, lxw_row_t(r), 2, "2027-01-05 08:30:00", nullptr);
    }
    // Assembles the file and frees the book, so it must run before the sheet can be read back.
    return workbook_close(book) == LXW_NO_ERROR;
}

// The time in the form the box stores, or empty for a row without one. Requests use
// WireScheduleTime instead, so this isn't the text to submit.
QString scheduleOf(const SheetSmsRow &row)
{
    return row.timeText.isEmpty() ? QString() : BoxScheduleTime(SheetRowTime(row.timeText, kNow));
}

// Milliseconds for filing the rows with two statements prepared once and a single commit. Parsing
// the time cells falls inside the clock.
double floorInserts(Database &db, const std::vector<SheetSmsRow> &rows)
{
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    Statement box = db.prepare(QStringLiteral("INSERT INTO MYN_SentBox(ArticleCount,MobilePhone,SmsContent,"
                                              "SendTime,ViceTableSign) VALUES(1,?,?,?,?)"));
    Statement recipient =
        db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
    for (const SheetSmsRow &row : rows) {
        const QString sign = QUuid::createUuid().toString().toUpper();
        const QString time = scheduleOf(row);
        box.bind(1, row.number).bind(2, row.text).bind(4, sign);
        // A row without a time is filed under kNow, so SendTime gets a value either way.
        if (time.isEmpty())
            box.bind(3, BoxScheduleTime(kNow));
        else
            box.bind(3, time);
        box.exec();
        box.reset();
        recipient.bind(1, sign).bind(2, row.number);
        recipient.exec();
        recipient.reset();
    }
    transaction.commit();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Milliseconds for one request per row, in sheet order. Converting the time of a scheduled row is
// part of building its request and so is timed with it.
double floorExchanges(TBCS_API &api, const std::vector<SheetSmsRow> &rows)
{
    QElapsedTimer timer;
    timer.start();
    for (const SheetSmsRow &row : rows) {
        TSendSmsResponse response;
        const QString schedule =
            row.timeText.isEmpty() ? QString() : WireScheduleTime(SheetRowTime(row.timeText, kNow));
        SubmitPage::Submit(api, QStringLiteral("bench"), QStringLiteral("bench"), {row.number}, row.text, false,
                           schedule, response);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Sent {
    double ms = 0;
    double stallMs = 0;
    int pages = 0;
};

// The send as the window runs it (its waiter lets events through), with a
// 1 ms timer ticking beside it.
Sent send(Database &db, TBCS_API &api, const std::vector<SheetSmsRow> &rows)
{
    AccountLimits limits;
    limits.balancePoints = 100000000;
    limits.mobilePageChars = 70;
    SmsSender sender(db, api);
    EventLoopWaiter waiter;
    sender.setWaiter(&waiter);
    Sent sent;
    const EventLoopRun run = RunFromEventLoop([&] {
        // kNow goes in here as well, so the send judges the time cells from the same moment as the
        // floor does.
        const SheetSendResult result =
            SendSheetRows(sender, db, rows, ForbiddenWords(), limits, BenchOnline(limits), kNow);
        sent.pages = result.send.sent;
        // Pages can be held against rows because the text has at most 25 characters, well within a
        // page of 70. A shortfall is reported on stderr, but the round still counts.
        if (result.send.sent != kRows)
            std::fprintf(stderr, "send: %s\n", qPrintable(result.summary()));
    });
    sent.ms = run.ms;
    sent.stallMs = run.longestStallMs;
    return sent;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    GatewaySimulator sim;
    QString error;
    if (!folder.isValid() || !sim.start(0, &error)) {
        std::fprintf(stderr, "set-up: %s\n", qPrintable(error));
        return 1;
    }
    AddBenchAccount(sim);
    TBCS_API api;
    PointAtSimulator(api, sim);

    const QString path = folder.filePath(QStringLiteral("rows.xlsx"));
    if (!writeSheet(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    SheetSmsSource source;
    source.path = path;
    source.numberColumn = QStringLiteral("手机号");
    source.textColumn = QStringLiteral("短信内容");
    source.timeColumn = QStringLiteral("发送时间");
    QElapsedTimer reading;
    // Reading is timed once and printed apart; it is part of neither the send nor the floor. The
    // rounds share the rows read here, so both sides handle the same data.
    reading.start();
    SheetSmsRows read;
    if (!ReadSheetSmsRows(source, 0, read, &error)) {
        std::fprintf(stderr, "read: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("worksheet send of %d rows (one in ten scheduled), best of %d rounds\n", kRows, kRounds);
    std::printf("  reading the %d rows of the .xlsx: %.0f ms\n", int(read.rows.size()),
                double(reading.nsecsElapsed()) / 1e6);
    double best = 0, bestFloor = 0, worstStall = 0;
    for (int round = 1; round <= kRounds; ++round) {
        // New copies for each round, and one for each side: otherwise the rows the floor inserts
        // would already sit in the tables the send works on.
        const auto floorDb = OpenShippedCopy(folder.path(), QStringLiteral("floor%1.mdb").arg(round));
        const auto sendDb = OpenShippedCopy(folder.path(), QStringLiteral("send%1.mdb").arg(round));
        if (!floorDb || !sendDb)
            return 1;
        // The two parts of the floor run one after the other and are added up. The send follows in
        // the same round, so the three meet the machine in much the same state.
        const double inserts = floorInserts(floorDb->connection(), read.rows);
        const double exchanges = floorExchanges(api, read.rows);
        const Sent sent = send(sendDb->connection(), api, read.rows);
        std::printf("  round %d: floor %.0f ms (inserts in one transaction %.0f + requests alone %.0f), send %.0f ms "
                    "(%d pages accepted), longest event-loop stall %.1f ms\n",
                    round, inserts + exchanges, inserts, exchanges, sent.ms, sent.pages, sent.stallMs);
        // Round 1 replaces the start value of 0, which no timing could beat. The two minima may
        // come from different rounds: sends of 2600, 2400 and 2500 ms over floors of 1700, 1600
        // and 1800 ms give 2400 / 1600 = 1.50x, just within the goal.
        best = round == 1 ? sent.ms : std::min(best, sent.ms);
        bestFloor = round == 1 ? inserts + exchanges : std::min(bestFloor, inserts + exchanges);
        // Times keep their best round but the stall its worst, since a single freeze is what a
        // user would notice.
        worstStall = std::max(worstStall, sent.stallMs);
    }
    std::printf("  send (pages, file, submit, move per row): %.0f ms = %.2fx the floor of %.0f ms (goal: within "
                "1.5x); longest event-loop stall %.1f ms (goal: under 100 ms)\n",
                best, best / bestFloor, bestFloor, worstStall);
    return 0;
}
