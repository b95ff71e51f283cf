// Sending benchmark: the whole pipeline for 100 000 ticked numbers with a
// one-page text against the gateway simulator, compared with its floor
// measured in the same run (the same inserts in one transaction, plus the
// same exchanges alone); and the import of a 1 000 000-line number file.
// Prints its figures; the goals are in the lines it prints.

#include "sending/NumberImport.h"
#include "sending/NumberPlan.h"
#include "sending/Numbers.h"
#include "sending/RecipientList.h"
#include "sending/SmsSender.h"

#include "GatewaySimulator.h"
#include "app/AppDatabase.h"
#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/db/Database.h"

#include "sending/ui/SendSms.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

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

bool openCopy(Database &db, const QString &folder, const QString &name)
{
    const QString file = folder + QLatin1Char('/') + name;
    QFile::remove(file);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"), file))
        return false;
    QString error;
    if (!db.open(file, AppDatabase::key(), Database::OpenMode::Existing, &error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

double pipeline(const QString &folder, TBCS_API &api)
{
    Database db;
    if (!openCopy(db, folder, QStringLiteral("pipeline.mdb")))
        return -1;
    RecipientList list;
    list.assign(numbers(kNumbers), true);
    MessageOptions options;
    options.text = QStringLiteral("您好，本周六上午九点开会，请准时参加。");
    AccountLimits limits;
    limits.balancePoints = 100000000;
    limits.mobilePageChars = 70;
    SmsSender sender(db, api);
    QElapsedTimer timer;
    timer.start();
    const SendResult result = sender.send(list, {}, options, limits, {}, [&](SendAccount &account) {
        account.name = QStringLiteral("bench");
        account.password = QStringLiteral("bench");
        account.limits = limits;
        return true;
    });
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (result.sent != kNumbers)
        std::fprintf(stderr, "pipeline: %d sent, %d failed\n", result.sent, result.failed);
    return ms;
}

double floorInserts(const QString &folder)
{
    Database db;
    if (!openCopy(db, folder, QStringLiteral("floor.mdb")))
        return -1;
    const QStringList all = numbers(kNumbers);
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
    return double(timer.nsecsElapsed()) / 1e6;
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

double importMillion(const QString &folder, int *mobiles)
{
    const QString file = folder + QStringLiteral("/million.txt");
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return -1;
        QByteArray chunk;
        for (int i = 0; i < 1000000; ++i) {
            chunk += QByteArray::number(13000000000LL + qint64(i) * 7);
            chunk += "\r\n";
        }
        out.write(chunk);
    }
    Database db;
    if (!openCopy(db, folder, QStringLiteral("import.mdb")))
        return -1;
    QElapsedTimer timer;
    timer.start();
    const NumberImportResult result = ImportNumberFile(db, file);
    RecipientList list;
    list.assign(result.mobiles, true);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *mobiles = list.size();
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
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer::singleShot(0, window, [&] {
        clock.start();
        last = 0;
        ticker.start();
        window->btnSendSmsClick();
        *sendMs = double(clock.nsecsElapsed()) / 1e6;
        // The gap up to the send's end counts as well.
        longest = std::max(longest, clock.nsecsElapsed() - last);
        ticker.stop();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    delete window;
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
    *summary = shown.isEmpty() ? QString() : shown.last().text;
    DialogScript::disable();
    return double(longest) / 1e6;
}

// The window's import: the shared open dialog, the file, both lists filled.
double windowImport(const QString &file, int *entries)
{
    DialogScript::enable();
    auto *window = new TfrmSendSms;
    DialogScript::queueOpenFileName(file);
    QElapsedTimer timer;
    timer.start();
    window->ImportNumberFile(QStringLiteral("文本文件(*.txt)|*.txt"));
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *entries = window->tels().total() + window->phones().total();
    delete window;
    DialogScript::disable();
    return ms;
}

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    GatewaySimulator sim;
    QString error;
    if (!sim.start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }
    SimAccount account;
    account.name = QStringLiteral("bench");
    account.password = QStringLiteral("bench");
    account.balancePoints = 1000000000;
    sim.addAccount(account);
    TBCS_API api;
    api.Host = GatewaySimulator::host();
    api.Port = sim.port();

    // The disk's flushes vary from run to run: the floor and the pipeline are
    // measured in alternating rounds, and each one's best round counts.
    std::printf("send %d numbers, one page, %d requests; best of %d alternating rounds\n", kNumbers, kNumbers / 1000,
                kRounds);
    double floor = 0;
    double whole = 0;
    for (int round = 1; round <= kRounds; ++round) {
        const double inserts = floorInserts(folder.path());
        const double exchanges = floorExchanges(api);
        const double piped = pipeline(folder.path(), api);
        std::printf(
            "  round %d: floor %.0f ms (inserts in one transaction %.0f + exchanges alone %.0f), pipeline %.0f ms\n",
            round, inserts + exchanges, inserts, exchanges, piped);
        floor = round == 1 ? inserts + exchanges : std::min(floor, inserts + exchanges);
        whole = round == 1 ? piped : std::min(whole, piped);
    }
    std::printf(
        "  pipeline (check, file, submit, move per batch): %.0f ms = %.2fx the floor of %.0f ms (goal: within 1.5x)\n",
        whole, whole / floor, floor);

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

    classifyNumbers();
    int mobiles = 0;
    const double import = importMillion(folder.path(), &mobiles);
    SetActiveNumberPlan(NumberPlan::Plan2010);
    int mobiles2010 = 0;
    const double import2010 = importMillion(folder.path(), &mobiles2010);
    SetActiveNumberPlan(NumberPlan::Current);
    std::printf("import of a 1 000 000-line number file (core, into a list): %.0f ms, %d mobile numbers "
                "(under the plan of 2010: %.0f ms, %d)\n",
                import, mobiles, import2010, mobiles2010);
    int entries = 0;
    const double windowMs = windowImport(folder.path() + QStringLiteral("/million.txt"), &entries);
    std::printf("import of the same file through the send window into both lists: %.0f ms, %d entries (goal: under "
                "2000 ms)\n",
                windowMs, entries);
    return 0;
}
