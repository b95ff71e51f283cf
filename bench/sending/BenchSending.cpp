// Sending benchmark: the whole pipeline for 100 000 ticked numbers with a
// one-page text against the gateway simulator, compared with its floor
// measured in the same run (the same inserts in one transaction, plus the
// same exchanges alone), on the disk as it is and with 2 and 8 ms added to
// every flush (the program runs itself again with the flush delay library
// preloaded); and the import of a 1 000 000-line number file of mobile,
// repeated, PHS and invalid numbers. Prints its figures; the goals are in
// the lines it prints.
//
//   bench_sending                  everything
//   bench_sending --ratio          only the pipeline against its floor, on
//                                  the disk as it is (or as MOYUN_FLUSH_DELAY_MS
//                                  and LD_PRELOAD make it)

#include "../common/BenchGateway.h"
#include "../common/BenchRun.h"
#include "sending/NumberImport.h"
#include "sending/NumberPlan.h"
#include "sending/Numbers.h"
#include "sending/OptOut.h"
#include "sending/RecipientList.h"
#include "sending/Resend.h"
#include "sending/SmsSender.h"

#include "GatewaySimulator.h"
#include "Microsocks.h"
#include "app/AppDatabase.h"
#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/db/Database.h"

#include "sending/ui/SendSms.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <dlfcn.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kNumbers = 100000;
constexpr int kRounds = 3;

QStringList numbers(int count)
{
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(QString::number(13800000000LL + i));
    return list;
}

// A fresh copy of the shipped database, opened as the program opens it.

// The flushes to the disk so far, when the flush delay library is loaded
// (else -1).
long flushCount()
{
    using CountFn = long (*)();
    const auto count = reinterpret_cast<CountFn>(dlsym(RTLD_DEFAULT, "moyun_flush_count"));
    return count ? count() : -1;
}

long flushesSince(long before)
{
    return before < 0 ? -1 : flushCount() - before;
}

// The time of one run, and how many flushes it made (-1 when not counted).
struct Timed {
    double ms = -1;
    long flushes = -1;
};

// Lists optedOut numbers that are not among the send's (a busy shop's
// opt-out list), so the send checks every number against all of them.
void fillOptOutList(Database &db, int optedOut)
{
    Transaction transaction(db);
    Statement insert = db.prepare(QStringLiteral("INSERT INTO MYN_OptOut(MobilePhone,OptOutTime,SmsContent) "
                                                 "VALUES(?,'2025-01-01 00:00:00','TD')"));
    for (int i = 0; i < optedOut; ++i) {
        insert.bind(1, QString::number(15900000000LL + i));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    // Its pages are folded into the file now, not by the checkpoints of the timed send.
    if (optedOut > 0)
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

Timed pipeline(const QString &folder, TBCS_API &api, int optedOut = 0)
{
    const std::unique_ptr<AppDatabase> app = OpenShippedCopy(folder, QStringLiteral("pipeline.mdb"));
    if (!app)
        return {};
    Database &db = app->connection();
    fillOptOutList(db, optedOut);
    RecipientList list;
    list.assign(numbers(kNumbers), true);
    MessageOptions options;
    options.text = QStringLiteral("您好，本周六上午九点开会，请准时参加。");
    AccountLimits limits;
    limits.balancePoints = 100000000;
    limits.mobilePageChars = 70;
    SmsSender sender(db, api);
    const long flushesBefore = flushCount();
    QElapsedTimer timer;
    timer.start();
    const SendResult result = sender.send(list, {}, options, limits, {}, BenchOnline(limits));
    const Timed timed{double(timer.nsecsElapsed()) / 1e6, flushesSince(flushesBefore)};
    if (result.sent != kNumbers)
        std::fprintf(stderr, "pipeline: %d sent, %d failed\n", result.sent, result.failed);
    return timed;
}

Timed floorInserts(const QString &folder)
{
    const std::unique_ptr<AppDatabase> app = OpenShippedCopy(folder, QStringLiteral("floor.mdb"));
    if (!app)
        return {};
    Database &db = app->connection();
    const QStringList all = numbers(kNumbers);
    const long flushesBefore = flushCount();
    QElapsedTimer timer;
    timer.start();
    Transaction transaction(db);
    Statement box =
        db.prepare(QStringLiteral("INSERT INTO MYN_SentBox(ArticleCount,SmsContent,ViceTableSign) VALUES(?,?,?)"));
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
    for (int b = 0; b < kNumbers / 1000; ++b) {
        const QString sign = QUuid::createUuid().toString().toUpper();
        box.bind(1, 1000).bind(2, QStringLiteral("x")).bind(3, sign);
        box.exec();
        box.reset();
        insert.bind(1, sign);
        for (int i = b * 1000; i < (b + 1) * 1000; ++i) {
            insert.bind(2, all.at(i));
            insert.exec();
            insert.reset();
        }
    }
    transaction.commit();
    return {double(timer.nsecsElapsed()) / 1e6, flushesSince(flushesBefore)};
}

double floorExchanges(TBCS_API &api)
{
    const QStringList all = numbers(kNumbers);
    QElapsedTimer timer;
    timer.start();
    for (int b = 0; b < kNumbers / 1000; ++b) {
        TSendSmsResponse response;
        SubmitPage::Submit(api, QStringLiteral("bench"), QStringLiteral("bench"), all.mid(b * 1000, 1000),
                           QStringLiteral("您好，本周六上午九点开会，请准时参加。"), false, QString(), response);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// The number file users import: 1 000 000 lines, in groups of ten: six new
// mobile numbers, one repeated, one PHS number (kept without its area
// code's 0), one invalid value, and one mobile number with blanks around it.
struct NumberFile {
    int lines = 0;
    int mobiles = 0; // distinct mobile numbers in it
    int phones = 0;  // distinct PHS numbers in it
};

NumberFile writeNumberFile(const QString &file)
{
    static const char *const invalid[] = {"12345", "1380013800x", "1380013800", "138001380001", "n/a"};
    NumberFile made;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return made;
    QByteArray chunk;
    const int groups = 100000;
    for (int g = 0; g < groups; ++g) {
        for (int j = 0; j < 6; ++j) {
            chunk += QByteArray::number(13000000000LL + qint64(g * 6 + j) * 7);
            chunk += "\r\n";
        }
        chunk += QByteArray::number(13000000000LL + qint64(g / 2 * 6) * 7) + "\r\n";
        chunk += QByteArray::number(2080000000LL + g) + "\r\n";
        chunk += QByteArray(invalid[g % 5]) + "\r\n";
        chunk += "  " + QByteArray::number(13900000000LL + g) + " \r\n";
    }
    out.write(chunk);
    made.lines = groups * 10;
    made.mobiles = groups * 7;
    made.phones = groups;
    return made;
}

double importFile(const QString &folder, const QString &file, int *mobiles, int *phones)
{
    const std::unique_ptr<AppDatabase> app = OpenShippedCopy(folder, QStringLiteral("import.mdb"));
    if (!app)
        return -1;
    QElapsedTimer timer;
    timer.start();
    const NumberImportResult result = ImportNumberFile(app->connection(), file);
    RecipientList mobileList;
    mobileList.assign(result.mobiles, true);
    RecipientList phoneList;
    phoneList.assign(result.phones, true);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *mobiles = mobileList.size();
    *phones = phoneList.size();
    if (!result.ok)
        std::fprintf(stderr, "import: %s\n", qPrintable(result.error));
    return ms;
}

// kNumbers numbers spread over every start from 130 to 199 (the mix of a
// real list), classified by each plan; libphonenumber's own number-type query
// is the baseline the pattern of the current plan replaces.
void classifyNumbers()
{
    QStringList list;
    list.reserve(kNumbers);
    for (int i = 0; i < kNumbers; ++i)
        list.append(QString::number(13000000000LL + (qint64(i) * 69997LL) % 7000000000LL));
    const auto time = [&list](auto &&isMobile, int *mobiles) {
        QElapsedTimer timer;
        timer.start();
        *mobiles = 0;
        for (const QString &number : std::as_const(list))
            *mobiles += isMobile(number) ? 1 : 0;
        return double(timer.nsecsElapsed()) / 1e6;
    };
    IsMobileNumber(list.first(), NumberPlan::Current); // compiles the pattern
    int current = 0, old = 0, library = 0;
    const double currentMs = time([](const QString &n) { return IsMobileNumber(n, NumberPlan::Current); }, &current);
    const double oldMs = time([](const QString &n) { return IsMobileNumber(n, NumberPlan::Plan2010); }, &old);
    const auto *util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
    const double libraryMs = time(
        [util](const QString &n) {
            i18n::phonenumbers::PhoneNumber number;
            number.set_country_code(86);
            number.set_national_number(n.toULongLong());
            const auto type = util->GetNumberType(number);
            return type == i18n::phonenumbers::PhoneNumberUtil::MOBILE ||
                   type == i18n::phonenumbers::PhoneNumberUtil::FIXED_LINE_OR_MOBILE;
        },
        &library);
    std::printf("classifying %d numbers: current plan %.1f ms (%d mobile), plan of 2010 %.1f ms (%d mobile); "
                "libphonenumber's number type per number %.1f ms (%d mobile)\n",
                kNumbers, currentMs, current, oldMs, old, libraryMs, library);
}

} // namespace

// The send window sending kNumbers numbers while a 1 ms timer measures the
// longest gap between two of its ticks: how long the event loop stalled.
double windowStall(double *sendMs, QString *summary)
{
    DialogScript::enable();
    Session::LoginName = QStringLiteral("bench");
    Session::LoginPassword = QStringLiteral("bench");
    Session::IsOnline = true;
    Session::BalancePoints = 100000000;
    Session::MobilePageChars = 70;

    // The window frees itself when it closes after the send.
    QPointer<TfrmSendSms> window = new TfrmSendSms;
    window->tels().assign(numbers(kNumbers), true);
    window->InitialContent = QStringLiteral("您好，本周六上午九点开会，请准时参加。");
    window->show();
    const EventLoopRun run = RunFromEventLoop([&] { window->btnSendSmsClick(); });
    *sendMs = run.ms;
    delete window;
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
    *summary = shown.isEmpty() ? QString() : shown.last().text;
    DialogScript::disable();
    return run.longestStallMs;
}

// The send window sending a text of kWindowPages pages to one number: the
// time of one request as the window makes it (filing, exchange, move and
// the event loop between), accepted or refused, plain or scheduled.
constexpr int kWindowPages = 40;
double windowPerRequest(GatewaySimulator &sim, bool scheduled, bool refused, QString *summary)
{
    DialogScript::enable();
    SimFaults faults;
    if (refused)
        faults.forceResult = 103;
    sim.setAccountFaults(QStringLiteral("bench"), faults);
    QPointer<TfrmSendSms> window = new TfrmSendSms;
    window->tels().assign({QStringLiteral("13800000000")}, true);
    window->InitialContent = QString(70 * kWindowPages, QChar(0x77ED));
    window->show();
    if (scheduled) {
        window->findChild<QCheckBox *>(QStringLiteral("CheckBoxTimeSms"))->setChecked(true);
        window->findChild<QDateEdit *>(QStringLiteral("edtSendDate"))->setDate(QDate::currentDate().addDays(30));
    }
    QElapsedTimer timer;
    timer.start();
    window->btnSendSmsClick();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    delete window;
    sim.setAccountFaults(QStringLiteral("bench"), SimFaults{});
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
    *summary = shown.isEmpty() ? QString() : shown.last().text;
    DialogScript::disable();
    return ms / kWindowPages;
}

// A resend of the failed box as the message page runs it (its waiter keeps
// the window's events going), refused or accepted: the time of one row.
double resendPerRow(GatewaySimulator &sim, Database &db, TBCS_API &api, bool refused, ResendTotals *totals)
{
    SimFaults faults;
    if (refused)
        faults.forceResult = 103;
    sim.setAccountFaults(QStringLiteral("bench"), faults);
    EventLoopWaiter waiter;
    QElapsedTimer timer;
    timer.start();
    *totals = ResendBox(db, api, QStringLiteral("bench"), QStringLiteral("bench"), Box::Failed, {}, &waiter, false,
                        Session::LongSmsFeeChars);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    sim.setAccountFaults(QStringLiteral("bench"), SimFaults{});
    return totals->rows > 0 ? ms / totals->rows : 0;
}

// The window's import, with the window on the screen: the shared open
// dialog, the file, both lists filled and painted.
double windowImport(const QString &file, int *entries)
{
    DialogScript::enable();
    auto *window = new TfrmSendSms;
    window->show();
    QCoreApplication::processEvents();
    DialogScript::queueOpenFileName(file);
    QElapsedTimer timer;
    timer.start();
    window->ImportNumberFile(QStringLiteral("文本文件(*.txt)|*.txt"));
    QCoreApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *entries = window->tels().total() + window->phones().total();
    delete window;
    DialogScript::disable();
    return ms;
}

// The pipeline against its floor on the disk as this process finds it.
int runRatio(TBCS_API &api, const QString &folder)
{
    // The disk's flushes vary from run to run: the floor and the pipeline are
    // measured in alternating rounds, and each one's best round counts.
    double floor = 0;
    double whole = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const Timed inserts = floorInserts(folder);
        const double exchanges = floorExchanges(api);
        const Timed piped = pipeline(folder, api);
        if (inserts.ms < 0 || piped.ms < 0)
            return 1;
        std::printf("    round %d: floor %.0f ms (inserts in one transaction %.0f + exchanges alone %.0f), pipeline "
                    "%.0f ms",
                    round, inserts.ms + exchanges, inserts.ms, exchanges, piped.ms);
        if (piped.flushes >= 0)
            std::printf("; flushes: floor %ld, pipeline %ld", inserts.flushes, piped.flushes);
        std::printf("\n");
        floor = round == 1 ? inserts.ms + exchanges : std::min(floor, inserts.ms + exchanges);
        whole = round == 1 ? piped.ms : std::min(whole, piped.ms);
    }
    std::printf("  pipeline (check, file, submit, move per batch): %.0f ms = %.2fx the floor of %.0f ms (goal: within "
                "1.5x)\n",
                whole, whole / floor, floor);
    std::fflush(stdout);
    return 0;
}

// What an opt-out list of kNumbers numbers adds to a send of kNumbers
// numbers: the pipeline with and without it, in alternating rounds.
int runOptOutCost(TBCS_API &api, const QString &folder)
{
    double without = 0;
    double with = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const Timed plain = pipeline(folder, api);
        const Timed listed = pipeline(folder, api, kNumbers);
        if (plain.ms < 0 || listed.ms < 0)
            return 1;
        without = round == 1 ? plain.ms : std::min(without, plain.ms);
        with = round == 1 ? listed.ms : std::min(with, listed.ms);
    }
    // The check alone, as a send of numbers none of which is listed makes it:
    // reading the list, then looking every ticked number up.
    const std::unique_ptr<AppDatabase> app = OpenShippedCopy(folder, QStringLiteral("optout.mdb"));
    if (!app)
        return 1;
    fillOptOutList(app->connection(), kNumbers);
    RecipientList list;
    list.assign(numbers(kNumbers), true);
    QElapsedTimer timer;
    timer.start();
    const NumberSet optedOut = LoadOptOutNumbers(app->connection());
    const double loadMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    const int listed = TickedOptedOut(list, optedOut);
    const double checkMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("opt-out check alone: reading the list %.1f ms, looking up every number %.1f ms (%d listed)\n", loadMs,
                checkMs, listed);
    std::printf("send %d numbers with %d numbers on the opt-out list: %.0f ms against %.0f ms without the list "
                "(%+.1f %%, goal: under 5 %%)\n",
                kNumbers, kNumbers, with, without, (with / without - 1) * 100);
    std::fflush(stdout);
    return 0;
}

// Runs this program again for the ratio alone with every flush delayed.
bool runRatioWithFlushDelay(double delayMs)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MOYUN_FLUSH_DELAY_LIBRARY));
    environment.insert(QStringLiteral("MOYUN_FLUSH_DELAY_MS"), QString::number(delayMs));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--ratio")});
    return child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool ratioOnly = app.arguments().contains(QStringLiteral("--ratio"));
    QTemporaryDir folder;
    GatewaySimulator sim;
    QString error;
    if (!sim.start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    AddBenchAccount(sim);
    TBCS_API api;
    PointAtSimulator(api, sim);

    if (ratioOnly) {
        const QByteArray delay = qgetenv("MOYUN_FLUSH_DELAY_MS");
        if (delay.isEmpty())
            std::printf("  on the disk as it is:\n");
        else
            std::printf("  %s ms added to every flush:\n", delay.constData());
        return runRatio(api, folder.path());
    }
    std::printf("send %d numbers, one page, %d requests; best of %d alternating rounds\n", kNumbers, kNumbers / 1000,
                kRounds);
    std::fflush(stdout);
    for (const double delay : {0.0, 2.0, 8.0})
        if (!runRatioWithFlushDelay(delay))
            return 1;
    if (runOptOutCost(api, folder.path()))
        return 1;

    double sendMs = 0;
    QString summary;
    // The windows' program folder, with the data module on it.
    const QString home = folder.path() + QStringLiteral("/window/");
    QDir().mkpath(home);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"),
                home + QStringLiteral("MoYun.mdb"));
    qputenv("MOYUN_HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral(".config")).toLocal8Bit());
    DialogScript::enable();
    TDMMYN dm;
    if (!dm.OpenDatabase())
        return 1;
    dm.BCS_API()->Host = GatewaySimulator::host();
    dm.BCS_API()->Port = sim.port();
    const double stall = windowStall(&sendMs, &summary);
    std::printf("send window, %d numbers: %.0f ms; longest event-loop stall %.1f ms (goal: under 100 ms)\n  %s\n",
                kNumbers, sendMs, stall, qPrintable(summary));

    Microsocks proxy;
    const bool proxied = proxy.start();
    for (const bool throughProxy : {false, true}) {
        if (throughProxy && !proxied) {
            std::printf("microsocks is not installed: no send window figures through a proxy\n");
            break;
        }
        dm.BCS_API()->LinkType = throughProxy ? 1 : 0;
        dm.BCS_API()->ProxyHost = GatewaySimulator::host();
        dm.BCS_API()->ProxyPort = throughProxy ? proxy.port() : 0;
        for (const bool scheduled : {false, true})
            for (const bool refused : {false, true}) {
                const double each = windowPerRequest(sim, scheduled, refused, &summary);
                std::printf("send window, %d pages to one number, %s%s%s: %.1f ms a request (goal: under 5 ms)\n  "
                            "%s\n",
                            kWindowPages, scheduled ? "scheduled" : "plain", refused ? ", refused" : "",
                            throughProxy ? ", through SOCKS5" : "", each, qPrintable(summary.simplified()));
            }
        // The refused sends left their pages in the failed box.
        for (const bool refused : {true, false}) {
            ResendTotals totals;
            const double each = resendPerRow(sim, dm.ADOConnection(), *dm.BCS_API(), refused, &totals);
            std::printf("resend of the failed box, %d rows%s%s: %.1f ms a row (goal: under 5 ms)\n", totals.rows,
                        refused ? ", refused" : "", throughProxy ? ", through SOCKS5" : "", each);
        }
    }
    dm.BCS_API()->LinkType = 0;

    classifyNumbers();
    const QString file = folder.path() + QStringLiteral("/numbers.txt");
    const NumberFile made = writeNumberFile(file);
    std::printf("number file: %d lines holding %d distinct mobile and %d PHS numbers, with repeated and invalid ones\n",
                made.lines, made.mobiles, made.phones);
    int mobiles = 0;
    int phones = 0;
    const double import = importFile(folder.path(), file, &mobiles, &phones);
    SetActiveNumberPlan(NumberPlan::Plan2010);
    int mobiles2010 = 0;
    int phones2010 = 0;
    const double import2010 = importFile(folder.path(), file, &mobiles2010, &phones2010);
    SetActiveNumberPlan(NumberPlan::Current);
    std::printf("  import (core, into the two lists): %.0f ms, %d mobile and %d PHS numbers (under the plan of 2010: "
                "%.0f ms, %d and %d)\n",
                import, mobiles, phones, import2010, mobiles2010, phones2010);
    int entries = 0;
    const double windowMs = windowImport(file, &entries);
    std::printf("  import through the send window on the screen into both lists: %.0f ms, %d entries (goal: under "
                "2000 ms)\n",
                windowMs, entries);
    return 0;
}
