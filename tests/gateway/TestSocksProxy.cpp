// The gateway client through a real SOCKS5 proxy (microsocks), with and
// without user name and password authentication.

#include "CliRunner.h"
#include "GatewayTestSupport.h"
#include "Microsocks.h"

#include "platform/ConfigKeys.h"

class TestSocksProxy : public QObject
{
    Q_OBJECT

    static QString lastPeer(const GatewayFixture &f)
    {
        const auto journal = f.sim.journal();
        return journal.isEmpty() ? QString() : journal.constLast().peerAddress;
    }

    static void useProxy(GatewayFixture &f, const Microsocks &proxy, const QString &user, const QString &password)
    {
        f.api.LinkType = 1;
        f.api.ProxyHost = QStringLiteral("127.0.0.1");
        f.api.ProxyPort = proxy.port();
        f.api.ProxyUserName = user;
        f.api.ProxyPassword = password;
    }

private slots:
    void directConnectionDoesNotUseTheProxy()
    {
        GatewayFixture f;
        TLoginResponse response;
        f.api.Login(f.account(), f.password(), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(lastPeer(f), QStringLiteral("127.0.0.1"));
    }

    void throughProxyWithoutAuthentication()
    {
        Microsocks proxy;
        QVERIFY(proxy.start());
        GatewayFixture f;
        useProxy(f, proxy, QString(), QString());
        TLoginResponse response;
        f.api.Login(f.account(), f.password(), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));

        // A submit with its variable part goes through whole.
        TSendSmsResponse sent;
        f.api.SendSms(f.account(), f.password(), QStringLiteral("13800138000,13912345678"), 2, QStringLiteral("代理"),
                      2, sent);
        QCOMPARE(sent.Result, 0);
        QCOMPARE(f.sim.submissions().constLast().numbers.size(), 2);
    }

    void emptyUserNameOffersNoAuthentication()
    {
        // microsocks without -u accepts only "no authentication"; a client
        // that offered a password method here would be turned away.
        Microsocks proxy;
        QVERIFY(proxy.start());
        GatewayFixture f;
        useProxy(f, proxy, QString(), QStringLiteral("ignored-password"));
        TQueryBalanceResponse response;
        f.api.QueryBalance(f.account(), f.password(), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));
    }

    void throughProxyWithPassword()
    {
        Microsocks proxy;
        QVERIFY(proxy.start(
            {QStringLiteral("-u"), QStringLiteral("proxyuser"), QStringLiteral("-P"), QStringLiteral("proxypass")}));
        GatewayFixture f;
        useProxy(f, proxy, QStringLiteral("proxyuser"), QStringLiteral("proxypass"));
        QStringList contents, times, senders;
        f.sim.addInboxMessage(f.account(), {QStringLiteral("经代理"), QStringLiteral("20250301"), QStringLiteral("1")});
        QVERIFY(!f.api.ReceiveSms(f.account(), f.password(), contents, times, senders));
        QCOMPARE(contents, QStringList{QStringLiteral("经代理")});
        QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));

        // Back to a direct connection: never through the proxy again.
        f.api.LinkType = 0;
        TLoginResponse login;
        f.api.Login(f.account(), f.password(), login);
        QCOMPARE(login.Result, 0);
        QCOMPARE(lastPeer(f), QStringLiteral("127.0.0.1"));
    }

    void proxyRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringLiteral("proxyuser") << QStringLiteral("wrong");
        QTest::newRow("wrong user") << QStringLiteral("someone") << QStringLiteral("proxypass");
        QTest::newRow("no user name") << QString() << QStringLiteral("proxypass");
    }

    void proxyRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        Microsocks proxy;
        QVERIFY(proxy.start(
            {QStringLiteral("-u"), QStringLiteral("proxyuser"), QStringLiteral("-P"), QStringLiteral("proxypass")}));
        GatewayFixture f;
        useProxy(f, proxy, user, password);
        TLoginResponse response;
        try {
            f.api.Login(f.account(), f.password(), response);
            QFAIL("the proxy let the client through");
        } catch (const EBCS_Error &e) {
            QCOMPARE(e.Message(), QStringLiteral("Login error"));
        }
        QCOMPARE(response.Result, 1);
        QCOMPARE(f.sim.journalSize(), 0);
    }

    void proxyThatIsNotThere()
    {
        GatewayFixture f;
        QTcpServer unused;
        QVERIFY(unused.listen(QHostAddress::LocalHost));
        const quint16 port = unused.serverPort();
        unused.close();
        f.api.LinkType = 1;
        f.api.ProxyHost = QStringLiteral("127.0.0.1");
        f.api.ProxyPort = port;
        TSendSmsResponse response;
        try {
            f.api.SendTimeLongSms(f.account(), f.password(), QStringLiteral("13800138000"), 1,
                                  QStringLiteral("20250304080000"), QStringLiteral("x"), 2, response);
            QFAIL("sent without a proxy");
        } catch (const EBCS_Error &e) {
            QCOMPARE(e.Message(), QStringLiteral("SendTimeLongSms error"));
        }
        QCOMPARE(response.Result, 1);
    }

    void gatewayThatClosesBehindTheProxy()
    {
        Microsocks proxy;
        QVERIFY(proxy.start());
        GatewayFixture f;
        useProxy(f, proxy, QString(), QString());
        SimFaults faults;
        faults.closeWithoutAnswer = true;
        f.sim.setFaults(faults);
        TLoginResponse response;
        QVERIFY_THROWS_EXCEPTION(EBCS_Error, f.api.Login(f.account(), f.password(), response));
        QCOMPARE(response.Result, 1);
        QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));
    }

    void cliThroughTheSocksOption_data()
    {
        QTest::addColumn<QString>("proxyPassword");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("right password") << QStringLiteral("proxypass") << 0;
        QTest::newRow("wrong password") << QStringLiteral("wrong") << 1;
    }

    void cliThroughTheSocksOption()
    {
        QFETCH(QString, proxyPassword);
        QFETCH(int, exitCode);
        Microsocks proxy;
        QVERIFY(proxy.start(
            {QStringLiteral("-u"), QStringLiteral("proxyuser"), QStringLiteral("-P"), QStringLiteral("proxypass")}));
        GatewayFixture f;
        const CliRun run = runCli({QStringLiteral("--gateway"), QStringLiteral("127.0.0.1:%1").arg(f.sim.port()),
                                   QStringLiteral("--socks5"), QStringLiteral("127.0.0.1:%1").arg(proxy.port()),
                                   QStringLiteral("--proxy-user"), QStringLiteral("proxyuser"),
                                   QStringLiteral("--account"), f.account(), QStringLiteral("login")},
                                  {{QStringLiteral("MOYUN_PASSWORD"), f.password()},
                                   {QStringLiteral("MOYUN_PROXY_PASSWORD"), proxyPassword}});
        QCOMPARE(run.exitCode, exitCode);
        if (exitCode == 0) {
            QCOMPARE(run.lines().constFirst(), QStringLiteral("result=0 state=2"));
            QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));
        } else {
            QCOMPARE(run.err.trimmed(), QStringLiteral("moyun-cli login: Login error"));
            QCOMPARE(f.sim.journalSize(), 0);
        }
    }

    void cliTakesTheProxyFromConfigIni()
    {
        Microsocks proxy;
        QVERIFY(proxy.start(
            {QStringLiteral("-u"), QStringLiteral("cfguser"), QStringLiteral("-P"), QStringLiteral("cfgpass")}));
        GatewayFixture f;
        ScratchHome home(false);
        QVERIFY(Config::setNumber(ConfigKey::NetType, 1));
        QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("127.0.0.1")));
        QVERIFY(Config::setNumber(ConfigKey::NetPort, proxy.port()));
        QVERIFY(Config::setText(ConfigKey::NetUserName, QStringLiteral("cfguser")));
        QVERIFY(Config::setSecret(ConfigKey::NetPassword, QStringLiteral("cfgpass")));
        const CliRun run = runCli({QStringLiteral("--home"), home.path(), QStringLiteral("--gateway"),
                                   QStringLiteral("127.0.0.1:%1").arg(f.sim.port()), QStringLiteral("--account"),
                                   f.account(), QStringLiteral("balance")},
                                  {{QStringLiteral("MOYUN_PASSWORD"), f.password()}});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(lastPeer(f), QString::fromLatin1(Microsocks::OutgoingAddress));
    }
};

QTEST_GUILESS_MAIN(TestSocksProxy)
#include "TestSocksProxy.moc"
