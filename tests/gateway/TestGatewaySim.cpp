// The gateway simulator itself, spoken to with hand-made bytes: its checks,
// its charging, its journal, its robustness and the program.

#include "GatewayTestSupport.h"

#include "support/ScratchHome.h"

#include "BuildSettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <csignal>

namespace {

QByteArray digestOf(const QByteArray &password)
{
    return field(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toUpper(), 36);
}

// A request put together by hand: header, account, digest, then body.
QByteArray request(quint32 command, qint64 totalLength, const QByteArray &body, const QByteArray &account = "alice",
                   const QByteArray &password = "abc")
{
    QByteArray r = be32(quint32(totalLength)) + be32(command) + be32(303090507u);
    r += field(account, 21);
    r += digestOf(password);
    r += body;
    return r;
}

QByteArray submitBody(const QByteArray &content, int contentWidth, const QByteArray &schedule, qint32 count,
                      const QByteArray &list)
{
    QByteArray body(1, '\2');
    body += field(content, contentWidth);
    body += schedule;
    body += be32(quint32(count));
    body += list;
    return body;
}

// Sends bytes and collects everything until the simulator closes (or the bound).
QByteArray exchangeRaw(quint16 port, const QByteArray &bytes, int timeoutMs = 3000)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(3000))
        return "not connected";
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(timeoutMs - timer.elapsed()))) {
            answer += socket.readAll();
            break;
        }
        answer += socket.readAll();
    }
    return answer;
}

qint32 resultOf(const QByteArray &answer)
{
    return answer.size() >= 16 ? qint32(qFromBigEndian<quint32>(answer.constData() + 12)) : -1000;
}

} // namespace

class TestGatewaySim : public QObject
{
    Q_OBJECT

private slots:
    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("answerSize");
        const QByteArray code = QByteArray("MOYN100336");
        QTest::newRow("Login TotalLength too small") << request(1, 78, code) << 18;
        QTest::newRow("Login TotalLength too large") << request(1, 80, code + "x") << 18;
        QTest::newRow("unknown command") << request(2, 69, {}) << 16;
        QTest::newRow("huge TotalLength") << request(7, 0xFFFFFFFFLL, {}) << 16;
        QTest::newRow("number list over 12 999 bytes")
            << request(7, 214 + 13000, submitBody("x", 140, {}, 1, QByteArray(13000, '1'))) << 16;
        QTest::newRow("schedule time not digits")
            << request(8, 228 + 1, submitBody("x", 140, "2025-03-04 08:", 1, "1")) << 16;
        QTest::newRow("schedule time not a date")
            << request(8, 228 + 1, submitBody("x", 140, "20251340080000", 1, "1")) << 16;
        QTest::newRow("zero byte in the number list")
            << request(7, 214 + 3, submitBody("x", 140, {}, 2, QByteArray("1\0002", 3))) << 16;
    }

    void malformedRequestsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, answerSize);
        GatewayFixture f;
        const QByteArray answer = exchangeRaw(f.sim.port(), bytes);
        QCOMPARE(answer.size(), answerSize);
        QCOMPARE(resultOf(answer), 101);
        QCOMPARE(f.sim.journalSize(), 1);
        QVERIFY(!f.sim.journal().constFirst().error.isEmpty());
        QCOMPARE(f.sim.journal().constFirst().result, 101);
        QVERIFY(f.sim.submissions().isEmpty());
    }

    void answersHaveTheRecordLayouts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("behindHead"); // the answer from offset 12
        QTest::newRow("Login") << request(1, 79, "MOYN100336") << be32(0) + QByteArray(1, '\2') + QByteArray(1, '\0');
        QTest::newRow("QueryBalance") << request(3, 69, {}) << be32(0) + field("1234.56", 11);
        QTest::newRow("GetSMSFeeInfo") << request(5, 69, {}) << be32(0) + field("0.10", 6) + be32(0) + be32(64);
        QTest::newRow("GetTagentInfo") << request(6, 69, {}) << be32(0) + field("agent 1", 120);
        QTest::newRow("getLONGSMSINFO") << request(18, 69, {}) << be32(0) + be32(500) + be32(67);
        QTest::newRow("GetClientNewVersInfo")
            << request(17, 94, field("1.0.0.0", 25)) << be32(0) + QByteArray(1, '\2') + field("http://u/U.ini", 160);
        QTest::newRow("ChangePassword") << request(4, 105, digestOf("abc")) << be32(0);
        QTest::newRow("SendSms") << request(7, 214 + 1, submitBody("x", 140, {}, 1, "1")) << be32(0);
        QTest::newRow("ReceiveSms, one message") << request(16, 69, {})
                                                 << be32(1) + QByteArray(1, '\1') + field("hello", 140) +
                                                        field("20250301093000", 14) + field("13800138000", 21);
    }

    void answersHaveTheRecordLayouts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, behindHead);
        GatewayFixture f;
        SimAccount account = *f.sim.account(f.account());
        account.balancePoints = 123456;
        account.pageChars = 64;
        account.agent = QStringLiteral("agent 1");
        account.versionState = 2;
        account.updateUrl = QStringLiteral("http://u/U.ini");
        account.inbox = {{QStringLiteral("hello"), QStringLiteral("20250301093000"), QStringLiteral("13800138000")}};
        f.sim.addAccount(account);
        const QByteArray answer = exchangeRaw(f.sim.port(), bytes);
        QCOMPARE(answer.size(), 12 + behindHead.size());
        QCOMPARE(hex(answer.mid(12)), hex(behindHead));
    }

    void submitChecksAndCharges_data()
    {
        QTest::addColumn<quint32>("command");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint32>("count");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<qint64>("balance");
        QTest::addColumn<qint32>("result");
        QTest::addColumn<qint64>("balanceAfter");
        QTest::newRow("charged 10 points a number")
            << 7u << QByteArray("hi") << 3 << QByteArray("1,2,3") << qint64(1000) << 0 << qint64(970);
        QTest::newRow("exactly enough") << 7u << QByteArray("hi") << 2 << QByteArray("1,2") << qint64(20) << 0
                                        << qint64(0);
        QTest::newRow("balance short") << 7u << QByteArray("hi") << 2 << QByteArray("1,2") << qint64(19) << 103
                                       << qint64(19);
        QTest::newRow("count larger than the list")
            << 7u << QByteArray("hi") << 3 << QByteArray("1,2") << qint64(1000) << 105 << qint64(1000);
        QTest::newRow("count smaller than the list")
            << 7u << QByteArray("hi") << 1 << QByteArray("1,2") << qint64(1000) << 105 << qint64(1000);
        QTest::newRow("quoted entry holds a comma")
            << 7u << QByteArray("hi") << 2 << QByteArray("\"1,5\",2") << qint64(1000) << 0 << qint64(980);
        QTest::newRow("empty list, count 0")
            << 7u << QByteArray("hi") << 0 << QByteArray() << qint64(1000) << 0 << qint64(1000);
        // 140 characters at 67 a page: three pages for each of two numbers.
        QTest::newRow("long message billed per fee length")
            << 19u << QByteArray(140, 'a') << 2 << QByteArray("1,2") << qint64(1000) << 0 << qint64(940);
    }

    void submitChecksAndCharges()
    {
        QFETCH(quint32, command);
        QFETCH(QByteArray, content);
        QFETCH(qint32, count);
        QFETCH(QByteArray, list);
        QFETCH(qint64, balance);
        QFETCH(qint32, result);
        QFETCH(qint64, balanceAfter);
        GatewayFixture f;
        f.sim.setBalancePoints(f.account(), balance);
        const int width = command == 19u ? 1000 : 140;
        const int fixed = command == 19u ? 1074 : 214;
        const QByteArray answer = exchangeRaw(
            f.sim.port(), request(command, fixed + list.size(), submitBody(content, width, {}, count, list)));
        QCOMPARE(answer.size(), 16);
        QCOMPARE(resultOf(answer), result);
        QCOMPARE(f.sim.account(f.account())->balancePoints, balanceAfter);
        QCOMPARE(f.sim.submissions().size(), result == 0 ? 1 : 0);
    }

    void scheduledSubmitsAreKept()
    {
        GatewayFixture f;
        TSendSmsResponse response;
        f.api.SendTimeSms(f.account(), f.password(), QStringLiteral("13800138000,13912345678"), 2,
                          QStringLiteral("20250304080000"), QStringLiteral("早上好"), 2, response);
        QCOMPARE(response.Result, 0);
        f.api.SendSms(f.account(), f.password(), QStringLiteral("13800138000"), 1, QStringLiteral("now"), 2, response);
        const auto submissions = f.sim.submissions(f.account());
        QCOMPARE(submissions.size(), 2);
        QCOMPARE(submissions.at(0).command, QStringLiteral("SendTimeSms"));
        QCOMPARE(submissions.at(0).scheduleTime, QStringLiteral("20250304080000"));
        QCOMPARE(submissions.at(0).content, QStringLiteral("早上好"));
        QCOMPARE(submissions.at(0).cost, qint64(20));
        QCOMPARE(submissions.at(1).scheduleTime, QString());
        QVERIFY(f.sim.submissions(QStringLiteral("nobody")).isEmpty());
    }

    void wrongDigestFormIsRefused_data()
    {
        QTest::addColumn<QByteArray>("digest");
        const QByteArray upper = QCryptographicHash::hash("abc", QCryptographicHash::Md5).toHex().toUpper();
        QTest::newRow("lower case") << field(upper.toLower(), 36);
        QTest::newRow("no zero bytes behind") << upper + "    ";
        QTest::newRow("plain password") << field("abc", 36);
    }

    void wrongDigestFormIsRefused()
    {
        QFETCH(QByteArray, digest);
        GatewayFixture f;
        QByteArray bytes = request(3, 69, {});
        bytes.replace(33, 36, digest);
        QCOMPARE(resultOf(exchangeRaw(f.sim.port(), bytes)), 102);
        QVERIFY(!f.sim.journal().constFirst().digestMatches);
    }

    void journalFileHasOneJsonLinePerRequest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.jsonl"));
        GatewayFixture f;
        QVERIFY(f.sim.setJournalFile(path));
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        TSendSmsResponse sent;
        f.api.SendLongSms(f.account(), f.password(), QStringLiteral("13800138000,13912345678"), 2,
                          QStringLiteral("长短信"), 2, sent);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // two lines and the empty rest
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(first.value(QStringLiteral("command")).toString(), QStringLiteral("Login"));
        QCOMPARE(first.value(QStringLiteral("account")).toString(), QStringLiteral("alice"));
        QCOMPARE(first.value(QStringLiteral("result")).toInt(), 0);
        QCOMPARE(first.value(QStringLiteral("fields")).toObject().value(QStringLiteral("clientCode")).toString(),
                 QString::fromLatin1(BuildSettings::ClientCode));
        const QJsonObject second = QJsonDocument::fromJson(lines.at(1)).object();
        QCOMPARE(second.value(QStringLiteral("command")).toString(), QStringLiteral("SendLongSms"));
        const QJsonObject fields = second.value(QStringLiteral("fields")).toObject();
        QCOMPARE(fields.value(QStringLiteral("content")).toString(), QStringLiteral("长短信"));
        QCOMPARE(fields.value(QStringLiteral("numberCount")).toInt(), 2);
        QCOMPARE(fields.value(QStringLiteral("numbers")).toArray().size(), 2);
        QCOMPARE(fields.value(QStringLiteral("sendFlag")).toInt(), 2);
        const QByteArray journalled = QByteArray::fromHex(second.value(QStringLiteral("raw")).toString().toLatin1());
        QByteArray expected = f.lastRaw();
        const QByteArray digest = expected.mid(BcsLayout::DigestOffset, BcsLayout::DigestWidth);
        expected.replace(BcsLayout::DigestOffset, BcsLayout::DigestWidth, QByteArray(BcsLayout::DigestWidth, '*'));
        QCOMPARE(journalled, expected);
        QVERIFY(!lines.at(1).contains(digest.left(32).toHex())); // the password's digest is nowhere in the file
        QVERIFY(!lines.at(0).contains(digest.left(32).toHex()));
    }

    void faultsFromAFile()
    {
        GatewayFixture f;
        QString error;
        QVERIFY2(f.sim.loadJson(R"({"accounts": [
            {"name": "carol", "password": "pw", "balance": "12.30", "agent": "代理商",
             "faults": {"result": 200}},
            {"name": "dave", "passwordDigest": "900150983cd24fb0d6963f7d28e17f72", "state": 1}
        ]})",
                                &error),
                 qPrintable(error));
        QCOMPARE(f.sim.account(QStringLiteral("carol"))->balancePoints, qint64(1230));
        TQueryBalanceResponse balance;
        f.api.QueryBalance(QStringLiteral("carol"), QStringLiteral("pw"), balance);
        QCOMPARE(balance.Result, 200);
        f.api.QueryBalance(f.account(), f.password(), balance); // the other account answers normally
        QCOMPARE(balance.Result, 0);
        TLoginResponse login;
        f.api.Login(QStringLiteral("dave"), QStringLiteral("abc"), login);
        QCOMPARE(login.Result, 0);
        QCOMPARE(int(login.AccountState), 1);

        QVERIFY(f.sim.loadJson(R"({"faults": {"closeWithoutAnswer": true}})", &error));
        QVERIFY_THROWS_EXCEPTION(EBCS_Error, f.api.Login(f.account(), f.password(), login));

        QVERIFY(!f.sim.loadJson("[1,2]", &error));
        QVERIFY(!f.sim.loadJson(R"({"accounts": [{"name": "x", "balance": "1.234"}]})", &error));
        QVERIFY(error.contains(QStringLiteral("balance")));
        QVERIFY(!f.sim.loadJson(R"({"accounts": [{"password": "x"}]})", &error));
    }

    void neverCrashesOnAnyBytes()
    {
        GatewayFixture f;
        f.sim.setRequestIdleMs(100);
        QRandomGenerator random(20250303);
        for (int i = 0; i < 200; ++i) {
            QByteArray bytes(random.bounded(0, 400), '\0');
            for (char &b : bytes)
                b = char(random.bounded(256));
            if (i % 2 == 0 && bytes.size() >= 8) { // a plausible header with a random body behind
                bytes.replace(0, 4, be32(quint32(random.bounded(0, 15000))));
                bytes.replace(4, 4, be32(quint32(random.bounded(0, 22))));
            }
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, f.sim.port());
            QVERIFY(socket.waitForConnected(3000));
            socket.write(bytes);
            socket.waitForBytesWritten(1000);
            socket.waitForReadyRead(i % 10 == 0 ? 300 : 5);
        }
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        QCOMPARE(login.Result, 0);
    }

    void unfinishedRequestIsJournalledAndClosed()
    {
        GatewayFixture f;
        f.sim.setRequestIdleMs(200);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, f.sim.port());
        QVERIFY(socket.waitForConnected(3000));
        socket.write(request(1, 79, {}).left(40));
        QVERIFY(socket.waitForDisconnected(5000));
        QVERIFY(f.sim.waitForJournal(1, 3000));
        const SimJournalEntry entry = f.sim.journal().constFirst();
        QCOMPARE(entry.command, QStringLiteral("Incomplete"));
        QCOMPARE(entry.raw.size(), 40);
    }

    void manyClientsAtOnce()
    {
        GatewayFixture f;
        constexpr int kThreads = 6;
        constexpr int kEach = 40;
        QAtomicInt ok;
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads << QThread::create([&] {
                TBCS_API api;
                api.Host = GatewaySimulator::host();
                api.Port = f.sim.port();
                for (int i = 0; i < kEach; ++i) {
                    TSendSmsResponse r;
                    try {
                        api.SendSms(f.account(), f.password(), QStringLiteral("1"), 1, QStringLiteral("x"), 2, r);
                    } catch (const EBCS_Error &) {
                    }
                    if (r.Result == 0)
                        ok.ref();
                }
            });
            threads.constLast()->start();
        }
        for (QThread *thread : std::as_const(threads)) {
            QVERIFY(thread->wait(60000));
            delete thread;
        }
        QCOMPARE(ok.loadRelaxed(), kThreads * kEach);
        QCOMPARE(f.sim.journalSize(), kThreads * kEach);
        QCOMPARE(f.sim.account(f.account())->balancePoints, qint64(100000 - 10 * kThreads * kEach));
    }

    void theProgram()
    {
        QTemporaryDir dir;
        const QString accounts = dir.filePath(QStringLiteral("accounts.json"));
        const QString journal = dir.filePath(QStringLiteral("journal.jsonl"));
        QFile file(accounts);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"accounts": [{"name": "erin", "password": "pw", "balance": 88.5}]})");
        file.close();

        QProcess sim;
        sim.start(
            BuiltProgram(QStringLiteral("moyun-gateway-sim")),
            {QStringLiteral("--accounts"), accounts, QStringLiteral("--demo"), QStringLiteral("--journal"), journal});
        QVERIFY(sim.waitForStarted(5000));
        QVERIFY(sim.waitForReadyRead(5000));
        const QByteArray line = sim.readLine().trimmed();
        QVERIFY2(line.startsWith("listening 127.0.0.1:"), line.constData());
        const int port = line.mid(line.lastIndexOf(':') + 1).toInt();
        QVERIFY(port > 0);

        TBCS_API api;
        api.Host = QStringLiteral("127.0.0.1");
        api.Port = port;
        TQueryBalanceResponse balance;
        api.QueryBalance(QStringLiteral("erin"), QStringLiteral("pw"), balance);
        QCOMPARE(balance.Result, 0);
        QCOMPARE(balance.BalanceText, QStringLiteral("88.50"));
        QStringList contents, times, senders;
        QVERIFY(!api.ReceiveSms(QStringLiteral("demo"), QStringLiteral("demo"), contents, times, senders));
        QCOMPARE(contents.size(), 2);

        ::kill(pid_t(sim.processId()), SIGTERM);
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        QFile written(journal);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(QJsonDocument::fromJson(lines.at(0)).object().value(QStringLiteral("account")).toString(),
                 QStringLiteral("erin"));
    }

    void theProgramExplainsItselfAndItsErrors()
    {
        QProcess help;
        help.start(BuiltProgram(QStringLiteral("moyun-gateway-sim")), {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(5000));
        QCOMPARE(help.exitCode(), 0);
        const QByteArray text = help.readAllStandardOutput();
        for (const char *word : {"--accounts", "--journal", "--refuse", "--close", "--silent", "--pieces", "--garbage",
                                 "--result", "passwordDigest", "inbox", "faults"})
            QVERIFY2(text.contains(word), word);

        QProcess bad;
        bad.start(BuiltProgram(QStringLiteral("moyun-gateway-sim")),
                  {QStringLiteral("--accounts"), QStringLiteral("/nonexistent/accounts.json")});
        QVERIFY(bad.waitForFinished(5000));
        QCOMPARE(bad.exitCode(), 1);
        QVERIFY(bad.readAllStandardError().contains("nonexistent"));

        QProcess usage;
        usage.start(BuiltProgram(QStringLiteral("moyun-gateway-sim")), {QStringLiteral("--pieces")});
        QVERIFY(usage.waitForFinished(5000));
        QCOMPARE(usage.exitCode(), 64);
    }
};

QTEST_GUILESS_MAIN(TestGatewaySim)
#include "TestGatewaySim.moc"
