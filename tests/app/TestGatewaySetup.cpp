// The gateway client's configuration: the address of the build or of
// MOYUN_GATEWAY, and the proxy settings of Config.ini.

#include "support/ScratchHome.h"

#include "app/GatewaySetup.h"
#include "app/NetSettings.h"
#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QRegularExpression>
#include <QTest>

// Each test configures a fresh TBCS_API from a scratch Config.ini and the MOYUN_GATEWAY variable,
// then reads the client's fields. Nothing here connects to a gateway.
class TestGatewaySetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parseOverride_data();
    void parseOverride();
    void overrideSetsTheAddress();
    void directLinkLeavesTheProxyAlone();
    void proxyFromConfig();
    void proxyPortDefaultsTo1080();
    void otherNetTypesReadAsDirect_data();
    void otherNetTypesReadAsDirect();

private:
    // Made by init() and deleted by cleanup() around each test, so settings stored by one test do
    // not reach the next.
    ScratchHome *m_home = nullptr;
};

void TestGatewaySetup::init()
{
    m_home = new ScratchHome(false);
    // Set for every test, because ConfigureGatewayClient() takes the address from it;
    // overrideSetsTheAddress() expects exactly this host and port.
    qputenv("MOYUN_GATEWAY", "127.0.0.1:18000");
}

void TestGatewaySetup::cleanup()
{
    // The variable belongs to the whole process, so it is removed here and not left to outlive the
    // test.
    qunsetenv("MOYUN_GATEWAY");
    delete m_home;
}

void TestGatewaySetup::parseOverride_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("address") << "127.0.0.1:8000" << true << "127.0.0.1" << 8000;
    // Covers two rules at once: blanks around the text are dropped, and 65535 is the highest port
    // taken. The row with 65536 lies just past that limit.
    QTest::newRow("name") << " gateway.test:65535 " << true << "gateway.test" << 65535;
    // The brackets separate the colons of an IPv6 address from the one before the port; they are
    // not part of the host.
    QTest::newRow("IPv6") << "[::1]:9000" << true << "::1" << 9000;
    QTest::newRow("no port") << "127.0.0.1" << false << "" << 0;
    QTest::newRow("port zero") << "h:0" << false << "" << 0;
    QTest::newRow("port too big") << "h:65536" << false << "" << 0;
    // The port must be a number to its last character: reading 80 and dropping the letter would be
    // wrong.
    QTest::newRow("port not a number") << "h:80a" << false << "" << 0;
    QTest::newRow("no host") << ":8000" << false << "" << 0;
}

void TestGatewaySetup::parseOverride()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, host);
    QFETCH(int, port);
    GatewayAddress address;
    // Host and port are compared for refused texts too, so a refusal must not leave half an
    // address behind, such as the host of a text whose port is bad.
    QCOMPARE(ParseGatewayOverride(text, address), ok);
    QCOMPARE(address.host, host);
    QCOMPARE(address.port, port);
}

void TestGatewaySetup::overrideSetsTheAddress()
{
    TBCS_API client;
    ConfigureGatewayClient(client);
    QCOMPARE(client.Host, QStringLiteral("127.0.0.1"));
    QCOMPARE(client.Port, 18000);
}

void TestGatewaySetup::directLinkLeavesTheProxyAlone()
{
    // A proxy address is stored but no NetType, so the address alone must not switch the proxy on.
    QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("10.0.0.9")));
    TBCS_API client;
    ConfigureGatewayClient(client);
    QCOMPARE(client.LinkType, 0);
    QCOMPARE(client.ProxyHost, QString());
}

void TestGatewaySetup::proxyFromConfig()
{
    QVERIFY(Config::setNumber(ConfigKey::NetType, 1));
    QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("10.0.0.9")));
    QVERIFY(Config::setNumber(ConfigKey::NetPort, 1090));
    QVERIFY(Config::setText(ConfigKey::NetUserName, QStringLiteral("proxyuser")));
    // Stored through setSecret(), and the client must still receive the plain text, non-ASCII
    // characters included.
    QVERIFY(Config::setSecret(ConfigKey::NetPassword, QStringLiteral("秘密pw")));
    TBCS_API client;
    ConfigureGatewayClient(client);
    QCOMPARE(client.LinkType, 1);
    QCOMPARE(client.ProxyHost, QStringLiteral("10.0.0.9"));
    QCOMPARE(client.ProxyPort, 1090);
    QCOMPARE(client.ProxyUserName, QStringLiteral("proxyuser"));
    QCOMPARE(client.ProxyPassword, QStringLiteral("秘密pw"));
    // The password is kept protected in the file.
    QVERIFY(!ReadIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetPassword"), QString())
                 .contains(QStringLiteral("秘密pw")));
}

void TestGatewaySetup::proxyPortDefaultsTo1080()
{
    // Written as raw INI entries with no NetPort beside them, which is the case where the port
    // falls back to 1080.
    QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetType"), QStringLiteral("1")));
    QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetAddress"),
                           QStringLiteral("proxy.lan")));
    TBCS_API client;
    ConfigureGatewayClient(client);
    QCOMPARE(client.LinkType, 1);
    QCOMPARE(client.ProxyHost, QStringLiteral("proxy.lan"));
    QCOMPARE(client.ProxyPort, 1080);
}

void TestGatewaySetup::otherNetTypesReadAsDirect_data()
{
    QTest::addColumn<QString>("stored");
    // Tells whether the row expects the debug message: values that read as a number other than 0
    // or 1 are reported, a text that is no number is not.
    QTest::addColumn<bool>("told");
    QTest::newRow("2") << QStringLiteral("2") << true;
    QTest::newRow("-1") << QStringLiteral("-1") << true;
    QTest::newRow("5 with spaces") << QStringLiteral(" 5 ") << true;
    QTest::newRow("no number") << QStringLiteral("socks") << false;
}

void TestGatewaySetup::otherNetTypesReadAsDirect()
{
    QFETCH(QString, stored);
    QFETCH(bool, told);
    QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetType"), stored));
    QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("proxy.lan")));
    // The expected message has to be announced before the call that logs it; Qt Test fails the
    // test if it does not come.
    if (told)
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("NetType -?\\d+ is neither 0 nor 1; connecting directly")));
    TBCS_API client;
    ConfigureGatewayClient(client);
    QCOMPARE(client.LinkType, 0);
    QCOMPARE(client.ProxyHost, QString());
    // The settings loader must agree with the client: both treat the stored value as a direct
    // connection.
    QCOMPARE(NetSettings::loadStored().type, int(NetSettings::Direct));
}

QTEST_GUILESS_MAIN(TestGatewaySetup)
#include "TestGatewaySetup.moc"
