// The rules behind the login, password, lock and network windows, without a
// window: the account-state table, the remembered login, the password checks,
// the network settings and the lock-screen pictures.

#include "app/LockPictures.h"
#include "app/LoginRules.h"
#include "app/NetSettings.h"
#include "app/PasswordRules.h"
#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

class TestLoginRules : public QObject
{
    Q_OBJECT

    static QString stored(const char *section, const char *key)
    {
        return ReadIniString(Config::file(), QString::fromLatin1(section), QString::fromLatin1(key),
                             QStringLiteral("<missing>"));
    }

    static bool touch(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    }

private slots:
    void accountStates_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("goesOnline");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("0 unknown") << 0 << true << false << QString();
        QTest::newRow("1 not activated") << 1 << false << false << QStringLiteral("账号未激活，请联系客服！");
        QTest::newRow("2 in service") << 2 << true << true << QString();
        QTest::newRow("3 disabled") << 3 << false << false << QStringLiteral("账号已停用，请联系客服！");
        QTest::newRow("4 invalid") << 4 << false << false << QStringLiteral("非法账号！");
        QTest::newRow("5 unknown") << 5 << true << false << QString();
        QTest::newRow("255 unknown") << 255 << true << false << QString();
    }

    void accountStates()
    {
        QFETCH(int, state);
        QFETCH(bool, loggedIn);
        QFETCH(bool, goesOnline);
        QFETCH(QString, refusal);
        const AccountStateOutcome outcome = accountStateOutcome(state);
        QCOMPARE(outcome.loggedIn, loggedIn);
        QCOMPARE(outcome.goesOnline, goesOnline);
        QCOMPARE(outcome.refusal, refusal);
    }

    void loginSettingsDefaultWhenNothingIsStored()
    {
        ScratchHome home(false);
        const LoginSettings settings = LoginSettings::load();
        QCOMPARE(settings.userName, QString());
        QVERIFY(!settings.savePassword);
        QVERIFY(!settings.autoLogin);
        QCOMPARE(settings.password, QString());
    }

    void loginSettingsRoundTripWithAProtectedPassword()
    {
        ScratchHome home(false);
        LoginSettings settings;
        settings.userName = QStringLiteral("  张三  ");
        settings.savePassword = true;
        settings.autoLogin = true;
        settings.password = QStringLiteral(" 密码abc ");
        QVERIFY(settings.save());

        QCOMPARE(stored("SysOption", "DefaultUserName"), QStringLiteral("张三"));
        QCOMPARE(stored("SysOption", "SavePassWord"), QStringLiteral("1"));
        QCOMPARE(stored("SysOption", "AutoLogin"), QStringLiteral("1"));
        const QString protectedText = stored("SysOption", "PassWord");
        QVERIFY(!protectedText.contains(QStringLiteral("密码")));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]+$")).match(protectedText).hasMatch());

        const LoginSettings back = LoginSettings::load();
        QCOMPARE(back.userName, QStringLiteral("张三"));
        QVERIFY(back.savePassword);
        QVERIFY(back.autoLogin);
        QCOMPARE(back.password, QStringLiteral("密码abc"));
    }

    // Without SavePassWord the password is neither read nor written: what was
    // remembered before stays in the file untouched.
    void passwordIsOnlyKeptWhileSavePasswordIsOn()
    {
        ScratchHome home(false);
        QVERIFY(Config::setSecret(ConfigKey::PassWord, QStringLiteral("old-secret")));
        const QString before = stored("SysOption", "PassWord");

        LoginSettings settings;
        settings.userName = QStringLiteral("user");
        settings.password = QStringLiteral("new-secret");
        QVERIFY(settings.save());
        QCOMPARE(stored("SysOption", "PassWord"), before);
        QCOMPARE(stored("SysOption", "SavePassWord"), QStringLiteral("0"));
        QCOMPARE(LoginSettings::load().password, QString());
    }

    void passwordChecks_data()
    {
        QTest::addColumn<QString>("former");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("checkout");
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("message");
        const int none = PasswordChangeCheck::None;
        const int former = PasswordChangeCheck::Former;
        const int fresh = PasswordChangeCheck::New;
        const int checkout = PasswordChangeCheck::Checkout;
        QTest::newRow("no old password") << QStringLiteral("   ") << QStringLiteral("abcdef")
                                         << QStringLiteral("abcdef") << former << QStringLiteral("请输入原始密码！");
        QTest::newRow("no new password") << QStringLiteral("old") << QStringLiteral(" ") << QString() << fresh
                                         << QStringLiteral("请输入新的密码！");
        QTest::newRow("five bytes") << QStringLiteral("old") << QStringLiteral("abcde") << QStringLiteral("abcde")
                                    << fresh << QStringLiteral("密码长度不得小于六位！");
        QTest::newRow("five after trimming")
            << QStringLiteral("old") << QStringLiteral(" abcde ") << QStringLiteral("abcde") << fresh
            << QStringLiteral("密码长度不得小于六位！");
        QTest::newRow("two Chinese + 1 = five bytes")
            << QStringLiteral("old") << QStringLiteral("密码1") << QStringLiteral("密码1") << fresh
            << QStringLiteral("密码长度不得小于六位！");
        QTest::newRow("six bytes") << QStringLiteral("old") << QStringLiteral("abcdef") << QStringLiteral("abcdef")
                                   << none << QString();
        QTest::newRow("two Chinese + 2 = six bytes")
            << QStringLiteral("old") << QStringLiteral("密码12") << QStringLiteral("密码12") << none << QString();
        QTest::newRow("three Chinese = six bytes")
            << QStringLiteral("old") << QStringLiteral("新密码") << QStringLiteral("新密码") << none << QString();
        QTest::newRow("no confirmation") << QStringLiteral("old") << QStringLiteral("abcdef") << QStringLiteral("  ")
                                         << checkout << QStringLiteral("请输入密码校验！");
        QTest::newRow("confirmation differs")
            << QStringLiteral("old") << QStringLiteral("abcdef") << QStringLiteral("abcdeg") << fresh
            << QStringLiteral("两次密码输入不一致！");
        QTest::newRow("confirmation equal once trimmed")
            << QStringLiteral("old") << QStringLiteral("abcdef") << QStringLiteral(" abcdef ") << none << QString();
    }

    void passwordChecks()
    {
        QFETCH(QString, former);
        QFETCH(QString, newPassword);
        QFETCH(QString, checkout);
        QFETCH(int, focus);
        QFETCH(QString, message);
        const PasswordChangeCheck check = checkPasswordChange(former, newPassword, checkout);
        QCOMPARE(int(check.focus), focus);
        QCOMPARE(check.message, message);
        QCOMPARE(check.accepted(), focus == PasswordChangeCheck::None);
    }

    void netSettingsAsTheDialogOpens()
    {
        ScratchHome home(false);
        NetSettings settings = NetSettings::loadStored();
        QCOMPARE(settings.type, int(NetSettings::Direct));
        QCOMPARE(settings.port, QString()); // empty on opening, 1080 only when switching to the proxy
        QCOMPARE(NetSettings::loadProxyFields().port, QStringLiteral("1080"));

        QVERIFY(
            WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetType"), QStringLiteral("1")));
        QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetPort"), QString()));
        QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetAddress"),
                               QStringLiteral("proxy.example")));
        settings = NetSettings::loadStored();
        QCOMPARE(settings.type, int(NetSettings::Socks5));
        QCOMPARE(settings.address, QStringLiteral("proxy.example"));
        QCOMPARE(settings.port, QString());
        QCOMPARE(NetSettings::loadProxyFields().port, QStringLiteral("1080")); // also when stored empty

        // Anything but 1 is a direct connection in the dialog.
        QVERIFY(
            WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetType"), QStringLiteral("7")));
        QCOMPARE(NetSettings::loadStored().type, int(NetSettings::Direct));
    }

    void netSettingsSaveTrimmedWithAProtectedPassword()
    {
        ScratchHome home(false);
        NetSettings settings;
        settings.type = NetSettings::Socks5;
        settings.address = QStringLiteral(" 127.0.0.1 ");
        settings.port = QStringLiteral(" 1081 ");
        settings.userName = QStringLiteral(" proxyuser ");
        settings.password = QStringLiteral(" 代理密码 ");
        QVERIFY(settings.save());
        QCOMPARE(stored("NetSet", "NetType"), QStringLiteral("1"));
        QCOMPARE(stored("NetSet", "NetAddress"), QStringLiteral("127.0.0.1"));
        QCOMPARE(stored("NetSet", "NetPort"), QStringLiteral("1081"));
        QCOMPARE(stored("NetSet", "NetUserName"), QStringLiteral("proxyuser"));
        QVERIFY(!stored("NetSet", "NetPassword").contains(QStringLiteral("代理")));
        QCOMPARE(Config::secret(ConfigKey::NetPassword), QStringLiteral("代理密码"));

        const NetSettings back = NetSettings::loadStored();
        QCOMPARE(back.password, QStringLiteral("代理密码"));
        QCOMPARE(back.port, QStringLiteral("1081"));
    }

    void applyingTheProxyToTheClient()
    {
        TBCS_API client;
        NetSettings settings;
        settings.address = QStringLiteral(" 10.1.2.3 ");
        settings.userName = QStringLiteral(" u ");
        settings.password = QStringLiteral(" p ");
        settings.applyProxyTo(client, 1090);
        QCOMPARE(client.LinkType, 1);
        QCOMPARE(client.ProxyHost, QStringLiteral("10.1.2.3"));
        QCOMPARE(client.ProxyPort, 1090);
        QCOMPARE(client.ProxyUserName, QStringLiteral("u"));
        QCOMPARE(client.ProxyPassword, QStringLiteral("p"));
    }

    void proxyPorts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("port");
        QTest::newRow("1080") << QStringLiteral("1080") << 1080;
        QTest::newRow("spaces") << QStringLiteral(" 8080 ") << 8080;
        QTest::newRow("lowest") << QStringLiteral("1") << 1;
        QTest::newRow("highest") << QStringLiteral("65535") << 65535;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("too high") << QStringLiteral("65536") << 0;
        QTest::newRow("negative") << QStringLiteral("-1") << 0;
        QTest::newRow("word") << QStringLiteral("socks") << 0;
        QTest::newRow("fraction") << QStringLiteral("10.5") << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    void proxyPorts()
    {
        QFETCH(QString, text);
        QFETCH(int, port);
        QString error;
        QCOMPARE(parseProxyPort(text, &error), port);
        QCOMPARE(error.isEmpty(), port != 0);
        if (port == 0)
            QVERIFY2(error.contains(text.trimmed()), qPrintable(error));
    }

    void probeAnswers_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("reached");
        QTest::newRow("accepted") << 0 << true;
        QTest::newRow("communication failure") << 1 << false;
        QTest::newRow("wrong password") << 102 << true;
        QTest::newRow("system error") << 100 << true;
        QTest::newRow("unknown code") << -5 << true;
    }

    void probeAnswers()
    {
        QFETCH(int, result);
        QFETCH(bool, reached);
        QCOMPARE(probeReachedGateway(result), reached);
    }

    // Bitmaps first, then JPEGs, by name; folders, other files and pictures
    // in subfolders are not shown.
    void lockScreenPicturesInOrder()
    {
        ScratchHome home(false);
        const QString folder = lockScreenPictureFolder();
        QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("SysImages"));
        QCOMPARE(lockScreenPictures(folder), QStringList());
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub.jpg")));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/nested")));
        for (const char *name : {"b.jpg", "a.JPG", "z.bmp", "c.png", "readme.txt", "y.bmp", "nested/n.jpg"})
            QVERIFY(touch(folder + QLatin1Char('/') + QString::fromLatin1(name)));
        QStringList names;
        for (const QString &file : lockScreenPictures(folder))
            names << QFileInfo(file).fileName();
        QCOMPARE(names, (QStringList{QStringLiteral("y.bmp"), QStringLiteral("z.bmp"), QStringLiteral("a.JPG"),
                                     QStringLiteral("b.jpg")}));
    }
};

QTEST_GUILESS_MAIN(TestLoginRules)
#include "TestLoginRules.moc"
