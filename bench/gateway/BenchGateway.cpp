// Gateway round trips on loopback against the simulator: login exchanges
// per second through TBCS_API, against a baseline of the same bytes sent
// over a bare socket, and the time of a 1000-number SendSms.

#include "GatewaySimulator.h"
#include "gateway/BCS_API.h"
#include "gateway/GatewayWire.h"
#include "gateway/SubmitPage.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <cstdio>

namespace {

constexpr int kLogins = 2000;
constexpr int kSubmits = 200;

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

    sim.clearJournal();
    std::printf("failures: %d (expected 0)\n", failures);
    return failures == 0 ? 0 : 1;
}
