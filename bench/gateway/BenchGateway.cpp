// Gateway round trips on loopback against the simulator: login exchanges
// per second through TBCS_API, against a baseline of the same bytes sent
// over a bare socket, the time of a 1000-number SendSms, and the time of one
// request of each operation (account queries, the four submits accepted and
// refused, the inbox fetch), directly and through a real SOCKS5 proxy: none
// of them may wait on a timer of the network stack (tens of milliseconds a
// request).

#include "GatewaySimulator.h"
#include "gateway/BCS_API.h"
#include "gateway/GatewayWire.h"
#include "gateway/SubmitPage.h"

#include "BuildSettings.h"
#include "Microsocks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLogins = 2000;
constexpr int kSubmits = 200;
constexpr int kPerRequest = 50;

QByteArray loginBytes()
{
    QByteArray r(79, '\0');
    GatewayWire::putUInt32(r, 0, 79);
    GatewayWire::putUInt32(r, 4, 1);
    GatewayWire::putUInt32(r, 8, 303090507u);
    GatewayWire::putText(r, 12, 21, QStringLiteral("bench"));
    GatewayWire::putBytes(r, 33, 36, GatewayWire::passwordDigest(QStringLiteral("pw")));
    GatewayWire::putBytes(r, 69, 10, QByteArray(BuildSettings::ClientCode));
    return r;
}

void print(const char *what, int count, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf("%-44s %6d in %8.1f ms  %10.1f per second  %8.1f us each\n", what, count, seconds * 1000.0,
                count / seconds, seconds * 1e6 / count);
}

// The time of one request of each operation, in small batches: the
// exchange's own time, where a request written in pieces would wait for the
// peer's delayed acknowledgement (about 40 ms each through a proxy).
int perRequest(GatewaySimulator &sim, TBCS_API &api, const SimAccount &account, const QString &route)
{
    std::printf("one request of each operation, %s (goal: under 5 ms each):\n", qPrintable(route));
    QStringList few;
    for (int i = 0; i < 10; ++i)
        few << QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString content(70, QChar(0x77ED));
    const QString schedule = QStringLiteral("20991231235959");
    struct Kind {
        const char *what;
        std::function<int()> run; // the Result
        bool refused;
    };
    const auto submit = [&](bool longMessage, bool scheduled) {
        TSendSmsResponse r;
        SubmitPage::Submit(api, account.name, account.password, few, content, longMessage,
                           scheduled ? schedule : QString(), r);
        return r.Result;
    };
    const std::vector<Kind> kinds = {
        {"Login",
         [&] {
             TLoginResponse r;
             api.Login(account.name, account.password, r);
             return r.Result;
         },
         false},
        {"QueryBalance",
         [&] {
             TQueryBalanceResponse r;
             api.QueryBalance(account.name, account.password, r);
             return r.Result;
         },
         false},
        {"SendSms, 10 numbers", [&] { return submit(false, false); }, false},
        {"SendTimeSms, 10 numbers", [&] { return submit(false, true); }, false},
        {"SendLongSms, 10 numbers", [&] { return submit(true, false); }, false},
        {"SendTimeLongSms, 10 numbers", [&] { return submit(true, true); }, false},
        {"SendSms refused (Result 103)", [&] { return submit(false, false); }, true},
        {"SendTimeSms refused (Result 103)", [&] { return submit(false, true); }, true},
        {"ReceiveSms, empty inbox",
         [&] {
             QStringList a, b, c;
             api.ReceiveSms(account.name, account.password, a, b, c);
             return 0;
         },
         false},
    };
    int failures = 0;
    for (const Kind &kind : kinds) {
        SimFaults faults;
        if (kind.refused)
            faults.forceResult = 103;
        sim.setAccountFaults(account.name, faults);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kPerRequest; ++i) {
            try {
                if (kind.run() != (kind.refused ? 103 : 0))
                    ++failures;
            } catch (const EBCS_Error &) {
                ++failures;
            }
        }
        std::printf("  %-40s %7.2f ms a request\n", kind.what, double(timer.nsecsElapsed()) / 1e6 / kPerRequest);
        sim.clearJournal();
    }
    sim.setAccountFaults(account.name, SimFaults{});
    return failures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    GatewaySimulator sim;
    SimAccount account;
    account.name = QStringLiteral("bench");
    account.password = QStringLiteral("pw");
    account.balancePoints = 1'000'000'000;
    sim.addAccount(account);
    QString error;
    if (!sim.start(0, &error)) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(error));
        return 1;
    }

    // Baseline: the same exchange over a bare socket, no client code.
    const QByteArray request = loginBytes();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kLogins; ++i) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, sim.port());
        socket.waitForConnected(5000);
        socket.write(request);
        QByteArray answer;
        while (answer.size() < 18 && socket.waitForReadyRead(5000))
            answer += socket.readAll();
    }
    print("baseline: bare-socket login exchange", kLogins, timer.nsecsElapsed());

    TBCS_API api;
    api.Host = GatewaySimulator::host();
    api.Port = sim.port();
    int failures = 0;
    timer.restart();
    for (int i = 0; i < kLogins; ++i) {
        TLoginResponse r;
        try {
            api.Login(account.name, account.password, r);
        } catch (const EBCS_Error &) {
            ++failures;
        }
    }
    print("TBCS_API::Login round trip", kLogins, timer.nsecsElapsed());

    QStringList numbers;
    for (int i = 0; i < 1000; ++i)
        numbers << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    const QString content(70, QChar(0x77ED));
    timer.restart();
    for (int i = 0; i < kSubmits; ++i) {
        TSendSmsResponse r;
        try {
            SubmitPage::Submit(api, account.name, account.password, numbers, content, false, QString(), r);
        } catch (const EBCS_Error &) {
            ++failures;
        }
        if (r.Result != 0)
            ++failures;
    }
    const qint64 submitNs = timer.nsecsElapsed();
    print("SendSms to 1000 numbers (11 999-byte list)", kSubmits, submitNs);
    std::printf("%-44s %10.0f numbers per second\n", "  submitted numbers",
                kSubmits * 1000.0 / (double(submitNs) / 1e9));

    failures += perRequest(sim, api, account, QStringLiteral("direct"));
    Microsocks proxy;
    if (proxy.start()) {
        TBCS_API proxied;
        proxied.Host = GatewaySimulator::host();
        proxied.Port = sim.port();
        proxied.LinkType = 1;
        proxied.ProxyHost = GatewaySimulator::host();
        proxied.ProxyPort = proxy.port();
        failures += perRequest(sim, proxied, account, QStringLiteral("through SOCKS5 (microsocks)"));
    } else {
        std::printf("microsocks is not installed: no figures through a proxy\n");
    }

    sim.clearJournal();
    std::printf("failures: %d (expected 0)\n", failures);
    return failures == 0 ? 0 : 1;
}
