// The network settings dialog: its probe login through the running gateway
// client, directly and through a real SOCKS5 proxy (microsocks), and the
// rules of what is saved.

#include "LoginTestSupport.h"
#include "gateway/Microsocks.h"

#include "BuildSettings.h"
#include "app/ui/NetSet.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

class TestNetSet : public QObject
{
    Q_OBJECT

    static QString stored(const char *key)
    {
        return ReadIniString(Config::file(), QStringLiteral("NetSet"), QString::fromLatin1(key),
                             QStringLiteral("<missing>"));
    }

    static QLineEdit *box(TfrmNetSet &dialog, const char *name) { return child<QLineEdit>(&dialog, name); }

    static void chooseProxy(TfrmNetSet &dialog, const QString &address, const QString &port, const QString &user,
                            const QString &password)
    {
        child<QComboBox>(&dialog, "cbbType")->setCurrentIndex(1);
        box(dialog, "edtAddress")->setText(address);
        box(dialog, "edtPort")->setText(port);
        box(dialog, "edtUserName")->setText(user);
        box(dialog, "edtPassword")->setText(password);
    }

    static void click(TfrmNetSet &dialog, const char *button)
    {
        QTest::mouseClick(child<QPushButton>(&dialog, button), Qt::LeftButton);
    }

    static QString lastPeer(const LoginEnvironment &env)
    {
        const auto journal = env.sim.journal();
        return journal.isEmpty() ? QString() : journal.constLast().peerAddress;
    }

private slots:
    void initTestCase() { QuietTestOutput(); }

    void opensWithTheStoredSettings()
    {
        LoginEnvironment env;
        {
            TfrmNetSet dialog;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("设置"));
            QCOMPARE(child<QComboBox>(&dialog, "cbbType")->currentIndex(), 0);
            QCOMPARE(child<QComboBox>(&dialog, "cbbType")->itemText(0), QStringLiteral("不使用代理"));
            QCOMPARE(child<QComboBox>(&dialog, "cbbType")->itemText(1), QStringLiteral("SOCKS5代理"));
            for (const char *name : {"edtAddress", "edtPort", "edtUserName", "edtPassword"})
                QVERIFY2(!box(dialog, name)->isEnabled(), name);
            QCOMPARE(box(dialog, "edtPassword")->echoMode(), QLineEdit::Password);
        }
        QVERIFY(Config::setText(ConfigKey::NetType, QStringLiteral("1")));
        QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("10.0.0.9")));
        QVERIFY(Config::setText(ConfigKey::NetUserName, QStringLiteral("pu")));
        QVERIFY(Config::setSecret(ConfigKey::NetPassword, QStringLiteral("pp")));
        TfrmNetSet dialog;
        QCOMPARE(child<QComboBox>(&dialog, "cbbType")->currentIndex(), 1);
        for (const char *name : {"edtAddress", "edtPort", "edtUserName", "edtPassword"})
            QVERIFY2(box(dialog, name)->isEnabled(), name);
        QCOMPARE(box(dialog, "edtAddress")->text(), QStringLiteral("10.0.0.9"));
        QCOMPARE(box(dialog, "edtPort")->text(), QString()); // no stored port: empty on opening
        QCOMPARE(box(dialog, "edtUserName")->text(), QStringLiteral("pu"));
        QCOMPARE(box(dialog, "edtPassword")->text(), QStringLiteral("pp"));
    }

    void switchingTheTypeRefillsTheBoxes()
    {
        LoginEnvironment env;
        QVERIFY(Config::setText(ConfigKey::NetAddress, QStringLiteral("proxy.lan")));
        QVERIFY(Config::setText(ConfigKey::NetPort, QString()));
        TfrmNetSet dialog;
        auto *type = child<QComboBox>(&dialog, "cbbType");
        type->setCurrentIndex(1);
        QCOMPARE(box(dialog, "edtAddress")->text(), QStringLiteral("proxy.lan"));
        QCOMPARE(box(dialog, "edtPort")->text(), QStringLiteral("1080"));
        QVERIFY(box(dialog, "edtPort")->isEnabled());
        box(dialog, "edtUserName")->setText(QStringLiteral("typed"));
        type->setCurrentIndex(0);
        for (const char *name : {"edtAddress", "edtPort", "edtUserName", "edtPassword"}) {
            QVERIFY2(!box(dialog, name)->isEnabled(), name);
            QVERIFY2(box(dialog, name)->text().isEmpty(), name);
        }
    }

    // The probe account is unknown to the gateway, which refuses it: that
    // answer proves the gateway was reached.
    void directTestReachesTheGateway()
    {
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        click(dialog, "btnNetTest");
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("成功连接到服务器！")});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
        QVERIFY(dialog.isTested());
        const auto journal = env.sim.journal();
        QCOMPARE(journal.size(), 1);
        QCOMPARE(journal.at(0).command, QStringLiteral("Login"));
        QCOMPARE(journal.at(0).account, QString::fromLatin1(BuildSettings::ProbeAccount));
        QVERIFY(journal.at(0).result != 0 && journal.at(0).result != 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(child<QPushButton>(&dialog, "btnNetTest")->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void unreachableGatewayFailsTheTest()
    {
        LoginEnvironment env;
        env.sim.stop();
        TfrmNetSet dialog;
        dialog.show();
        click(dialog, "btnNetTest");
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("无法连接到服务器！")});
        QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
        QVERIFY(!dialog.isTested());
    }

    void proxyTestThroughMicrosocks_data()
    {
        QTest::addColumn<QStringList>("proxyArguments");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("no authentication") << QStringList() << QString() << QString();
        QTest::newRow("user and password") << QStringList{QStringLiteral("-u"), QStringLiteral("proxyuser"),
                                                          QStringLiteral("-P"), QStringLiteral("proxypass")}
                                           << QStringLiteral("proxyuser") << QStringLiteral("proxypass");
    }

    void proxyTestThroughMicrosocks()
    {
        QFETCH(QStringList, proxyArguments);
        QFETCH(QString, user);
        QFETCH(QString, password);
        Microsocks proxy;
        QVERIFY(proxy.start(proxyArguments));
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, QStringLiteral(" 127.0.0.1 "), QString::number(proxy.port()), QLatin1Char(' ') + user,
                    password + QLatin1Char(' '));
        click(dialog, "btnNetTest");
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("成功连接到服务器！")});
        QCOMPARE(lastPeer(env), QString::fromLatin1(Microsocks::OutgoingAddress));
        const TBCS_API &client = *env.dm->BCS_API();
        QCOMPARE(client.LinkType, 1);
        QCOMPARE(client.ProxyHost, QStringLiteral("127.0.0.1"));
        QCOMPARE(client.ProxyPort, int(proxy.port()));
        QCOMPARE(client.ProxyUserName, user);
        QCOMPARE(client.ProxyPassword, password);
        QVERIFY(!QFile::exists(Config::file())); // a test writes nothing

        // Saved after the test: written trimmed, the password protected, and
        // the next request of the run goes through the proxy.
        click(dialog, "btnSave");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(stored("NetType"), QStringLiteral("1"));
        QCOMPARE(stored("NetAddress"), QStringLiteral("127.0.0.1"));
        QCOMPARE(stored("NetPort"), QString::number(proxy.port()));
        QCOMPARE(stored("NetUserName"), user);
        QCOMPARE(Config::secret(ConfigKey::NetPassword), password);
        if (!password.isEmpty())
            QVERIFY(!stored("NetPassword").contains(password));
        QCOMPARE(env.sim.journalSize(), 1); // the earlier test counted: no second probe

        TLoginResponse response;
        env.dm->BCS_API()->Login(QString::fromLatin1(LoginEnvironment::Account),
                                 QString::fromLatin1(LoginEnvironment::Password), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(lastPeer(env), QString::fromLatin1(Microsocks::OutgoingAddress));
    }

    // A proxy that turns the client away fails the test; nothing is written
    // on save, and the client goes back to the connection it had.
    void failedProxyTestSavesNothing()
    {
        Microsocks proxy;
        QVERIFY(proxy.start(
            {QStringLiteral("-u"), QStringLiteral("proxyuser"), QStringLiteral("-P"), QStringLiteral("proxypass")}));
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QStringLiteral("proxyuser"),
                    QStringLiteral("wrong"));
        click(dialog, "btnSave"); // runs the test first
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("无法连接到服务器！")});
        QCOMPARE(dialog.result(), int(QDialog::Accepted)); // closed as saved all the same
        QVERIFY(!QFile::exists(Config::file()));
        QCOMPARE(env.dm->BCS_API()->LinkType, 0);
        QCOMPARE(env.sim.journalSize(), 0);

        TLoginResponse response;
        env.dm->BCS_API()->Login(QString::fromLatin1(LoginEnvironment::Account),
                                 QString::fromLatin1(LoginEnvironment::Password), response);
        QCOMPARE(response.Result, 0);
        QCOMPARE(lastPeer(env), QStringLiteral("127.0.0.1"));
    }

    // A test through a proxy to a gateway that never answers: "取消" closes
    // the dialog at once, nothing is written, and the client goes back to
    // the connection it had.
    void cancelEndsATestOnItsWay()
    {
        Microsocks proxy;
        QVERIFY(proxy.start({}));
        LoginEnvironment env;
        env.dm->BCS_API()->ReadTimeoutMs = 120000; // a cancel that did not work would wait this long
        SimFaults silent;
        silent.silent = true;
        env.sim.setFaults(silent);
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QString(), QString());
        WhileWaiting seen;
        bool saveLocked = false;
        seen.then = [&] {
            saveLocked = !child<QPushButton>(&dialog, "btnSave")->isEnabled();
            click(dialog, "btnCancel");
        };
        WatchWhileTheGatewayWaits(env.sim, &dialog, 1, seen);
        QElapsedTimer clock;
        clock.start();
        click(dialog, "btnNetTest");
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(seen.sawTheRequest);
        QVERIFY(seen.paints > 0);
        QVERIFY(saveLocked);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(shownMessages(), QStringList());
        QVERIFY(!QFile::exists(Config::file()));
        QCOMPARE(env.dm->BCS_API()->LinkType, 0);
    }

    void proxyInputIsCheckedBeforeAnythingIsSent_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saveCloses"); // an empty box ends the test; a bad port stops the save
        QTest::newRow("no address") << QStringLiteral("  ") << QStringLiteral("1080")
                                    << QStringLiteral("请输入代理地址！") << true;
        QTest::newRow("no port") << QStringLiteral("127.0.0.1") << QStringLiteral(" ")
                                 << QStringLiteral("请输入代理服务器端口！") << true;
        QTest::newRow("port not a number")
            << QStringLiteral("127.0.0.1") << QStringLiteral("socks")
            << QStringLiteral("“socks”不是有效的端口号，端口须是 1 到 65535 之间的整数！") << false;
        QTest::newRow("port out of range")
            << QStringLiteral("127.0.0.1") << QStringLiteral("70000")
            << QStringLiteral("“70000”不是有效的端口号，端口须是 1 到 65535 之间的整数！") << false;
    }

    void proxyInputIsCheckedBeforeAnythingIsSent()
    {
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        QFETCH(bool, saveCloses);
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, address, port, QString(), QString());
        click(dialog, "btnNetTest");
        QCOMPARE(shownMessages(), QStringList{message});
        QVERIFY(!dialog.isTested());
        QCOMPARE(env.dm->BCS_API()->LinkType, 0);
        click(dialog, "btnSave");
        QCOMPARE(shownMessages(), (QStringList{message, message}));
        QCOMPARE(dialog.isVisible(), !saveCloses);
        QCOMPARE(dialog.result(), int(saveCloses ? QDialog::Accepted : QDialog::Rejected));
        QVERIFY(!QFile::exists(Config::file()));
        QCOMPARE(env.sim.journalSize(), 0);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // A port spoilt after a good test: the save writes nothing and the
    // dialog stays open with the typed settings.
    void portSpoiltAfterTheTestStopsTheSave()
    {
        Microsocks proxy;
        QVERIFY(proxy.start());
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QString(), QString());
        click(dialog, "btnNetTest");
        QVERIFY(dialog.isTested());
        box(dialog, "edtPort")->setText(QStringLiteral("10 80"));
        click(dialog, "btnSave");
        QCOMPARE(shownMessages().constLast(),
                 QStringLiteral("“10 80”不是有效的端口号，端口须是 1 到 65535 之间的整数！"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!QFile::exists(Config::file()));
        QCOMPARE(env.dm->BCS_API()->ProxyPort, int(proxy.port()));
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // "不使用代理" saved after a good test writes the direct connection and
    // empty proxy fields; the running client keeps its proxy until restarted.
    void switchingToDirectKeepsTheRunningProxy()
    {
        Microsocks proxy;
        QVERIFY(proxy.start());
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        chooseProxy(dialog, QStringLiteral("127.0.0.1"), QString::number(proxy.port()), QString(), QString());
        click(dialog, "btnNetTest");
        QVERIFY(dialog.isTested());
        child<QComboBox>(&dialog, "cbbType")->setCurrentIndex(0);
        click(dialog, "btnSave");
        QCOMPARE(stored("NetType"), QStringLiteral("0"));
        QCOMPARE(stored("NetAddress"), QString());
        QCOMPARE(stored("NetPort"), QString());
        QCOMPARE(stored("NetUserName"), QString());
        QCOMPARE(Config::secret(ConfigKey::NetPassword), QString());
        QCOMPARE(env.dm->BCS_API()->LinkType, 1);
        QCOMPARE(env.dm->BCS_API()->ProxyPort, int(proxy.port()));
    }

    void saveWithoutATestRunsIt()
    {
        LoginEnvironment env;
        TfrmNetSet dialog;
        dialog.show();
        click(dialog, "btnSave");
        QCOMPARE(shownMessages(), QStringList{QStringLiteral("成功连接到服务器！")});
        QCOMPARE(env.sim.journalSize(), 1);
        QCOMPARE(stored("NetType"), QStringLiteral("0"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void escapeAndCancelSaveNothing()
    {
        LoginEnvironment env;
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(qobject_cast<TfrmNetSet *>(dialog));
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QVERIFY(!ShowNetSet());
        QTimer::singleShot(0, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        });
        QVERIFY(!ShowNetSet());
        QVERIFY(!QFile::exists(Config::file()));
        QCOMPARE(env.sim.journalSize(), 0);
    }
};

QTEST_MAIN(TestNetSet)
#include "TestNetSet.moc"
