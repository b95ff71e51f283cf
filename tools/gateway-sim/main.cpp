// moyun-gateway-sim: the gateway simulator as a program, for demos and for
// trying the client by hand.

#include "GatewaySimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

namespace {

const char kHelp[] = R"(usage: moyun-gateway-sim [OPTIONS]

Speaks the MoYun gateway protocol on 127.0.0.1 until it is stopped (Ctrl+C,
SIGTERM). Once listening it prints one line to stdout:
    listening 127.0.0.1:PORT

options:
  --port N            port to listen on (default 0: a free port, printed)
  --accounts FILE     accounts and faults in the JSON format below; may repeat
  --demo              also load the demo accounts (gateway-sim-demo.json beside
                      the program or in ../share/moyun-gateway-sim: account
                      "demo", password "demo")
  --journal FILE      append one JSON line per request to FILE ("-": stdout)
faults for every connection (also settable in the file):
  --refuse            nothing listens: connections are refused
  --close             read each request, then close without answering
  --silent            read each request, never answer
  --delay MS          wait MS milliseconds before answering
  --pieces N          answer in pieces of N bytes ...
  --piece-delay MS    ... with MS milliseconds between them (default 20)
  --garbage           answer random bytes of the answer's length
  --result CODE       answer every request with Result CODE

account file (JSON; every key but "name" is optional):
{
  "faults": { "refuseConnections": false, "closeWithoutAnswer": false,
              "silent": false, "answerDelayMs": 0, "pieceSize": 0,
              "pieceDelayMs": 20, "garbage": false, "result": 103,
              "commands": ["SendSms"] },  an account's faults only for these
                                          commands (every command when absent)
  "accounts": [ {
      "name": "demo",           account name (exact, case-sensitive)
      "password": "demo",       checked through the request's MD5 digest;
      "passwordDigest": "...",  or the 32 hex digits of that digest
      "state": 2,               1 not activated, 2 normal, 3 disabled, 4 illegal
                                (Login answers it; other requests get 110 unless 2)
      "balance": "1000.00",     at most two decimals; 10 points (0.10) per page
                                and number are charged, 103 when it is short
      "balanceText": "",        answer this text to QueryBalance instead
      "agent": "...",           GetTagentInfo text
      "fee": "0.10", "feeReserved": 0, "pageChars": 70,      GetSMSFeeInfo
      "longMaxChars": 500, "longFeeChars": 67,               getLONGSMSINFO
      "versionState": 1, "updateUrl": "",                    GetClientNewVersInfo
      "inboxBatch": 10,         messages per ReceiveSms answer
      "inbox": [ { "from": "13800138000", "sendTime": "20250301093000",
                   "content": "..." } ],
      "faults": { ... }         as above, for this account only
  } ]
}

answers: 102 for an unknown account or a wrong digest, 101 for a malformed
record (a TotalLength that does not fit the command, a schedule time that is
not yyyymmddhhnnss), 105 when NumberCount differs from the entries of the
number list. A long message costs one page per longFeeChars characters.
Scheduled submits are kept (see the journal). ChangePassword takes effect.

journal line: {"time", "peer", "command", "commandId", "account",
"digestMatches", "result" (-1: no Result answered), "fault", "error",
"fields" (decoded request fields), "raw" (the request bytes in hex, password digests shown as *)}
)";

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool takeNumber(QStringList &args, int at, int *value, QTextStream &err)
{
    bool ok = false;
    *value = at + 1 < args.size() ? args.at(at + 1).toInt(&ok) : 0;
    if (!ok || *value < 0) {
        err << "moyun-gateway-sim: " << args.at(at) << " needs a number\n";
        return false;
    }
    return true;
}

// The demo accounts: beside the program in the build, in the share folder of
// an install. When neither is there the path beside the program is named, so
// the error says where the file was looked for.
QString demoAccountsFile()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QString beside = folder + QStringLiteral("/gateway-sim-demo.json");
    const QString shared =
        QDir::cleanPath(folder + QStringLiteral("/../share/moyun-gateway-sim/gateway-sim-demo.json"));
    if (!QFileInfo::exists(beside) && QFileInfo::exists(shared))
        return shared;
    return beside;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments().mid(1);

    GatewaySimulator simulator;
    SimFaults faults;
    int port = 0;
    QStringList files;
    QString journal;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        int number = 0;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << kHelp;
            return 0;
        } else if (a == QLatin1String("--port")) {
            if (!takeNumber(args, i++, &port, err) || port > 65535)
                return 64;
        } else if (a == QLatin1String("--accounts") && i + 1 < args.size()) {
            files << args.at(++i);
        } else if (a == QLatin1String("--demo")) {
            files << demoAccountsFile();
        } else if (a == QLatin1String("--journal") && i + 1 < args.size()) {
            journal = args.at(++i);
        } else if (a == QLatin1String("--refuse")) {
            faults.refuseConnections = true;
        } else if (a == QLatin1String("--close")) {
            faults.closeWithoutAnswer = true;
        } else if (a == QLatin1String("--silent")) {
            faults.silent = true;
        } else if (a == QLatin1String("--garbage")) {
            faults.garbage = true;
        } else if (a == QLatin1String("--delay")) {
            if (!takeNumber(args, i++, &faults.answerDelayMs, err))
                return 64;
        } else if (a == QLatin1String("--pieces")) {
            if (!takeNumber(args, i++, &faults.pieceSize, err))
                return 64;
        } else if (a == QLatin1String("--piece-delay")) {
            if (!takeNumber(args, i++, &faults.pieceDelayMs, err))
                return 64;
        } else if (a == QLatin1String("--result")) {
            if (!takeNumber(args, i++, &number, err))
                return 64;
            faults.forceResult = number;
        } else {
            err << "moyun-gateway-sim: unknown or incomplete option " << a << "\n(see --help)\n";
            return 64;
        }
    }

    QString error;
    for (const QString &file : std::as_const(files)) {
        if (!simulator.loadFile(file, &error)) {
            err << "moyun-gateway-sim: " << error << '\n';
            return 1;
        }
    }
    if (faults.any())
        simulator.setFaults(faults);
    if (!journal.isEmpty() && !simulator.setJournalFile(journal, &error)) {
        err << "moyun-gateway-sim: " << error << '\n';
        return 1;
    }
    if (!simulator.start(quint16(port), &error)) {
        err << "moyun-gateway-sim: cannot listen: " << error << '\n';
        return 1;
    }
    // Before the line that tells a caller it may stop us with a signal.
    if (::pipe(signalPipe) == 0) {
        auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
    }
    out << "listening " << GatewaySimulator::host() << ':' << simulator.port() << Qt::endl;

    const int status = app.exec();
    simulator.stop();
    return status;
}
