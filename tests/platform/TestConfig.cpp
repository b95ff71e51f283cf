#include "platform/AppPath.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"
#include "platform/ProtectedValue.h"
#include "support/ScratchHome.h"

#include <QFile>
#include <QTest>

class TestConfig : public QObject
{
    Q_OBJECT

    static void writeConfig(const QByteArray &bytes)
    {
        QFile f(Config::file());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void appPathFollowsHome()
    {
        ScratchHome home;
        QCOMPARE(AppPath(), home.path());
        QCOMPARE(Config::file(), home.file(QStringLiteral("Config.ini")));
    }

    void missingFileGivesEveryDefault()
    {
        ScratchHome home(false);
        QCOMPARE(Config::text(ConfigKey::DefaultUserName), QString());
        QCOMPARE(Config::flag(ConfigKey::SavePassWord), false);
        QCOMPARE(Config::flag(ConfigKey::AutoLogin), false);
        QCOMPARE(Config::secret(ConfigKey::PassWord), QString());
        QCOMPARE(Config::text(ConfigKey::ViewName), QStringLiteral("默认显示列表"));
        QCOMPARE(Config::flag(ConfigKey::BirthdayRemind), true);
        QCOMPARE(Config::text(ConfigKey::DefaultSkinIndex), QStringLiteral("Charm.skn"));
        QCOMPARE(Config::text(ConfigKey::OpenPath), home.path());
        QCOMPARE(Config::text(ConfigKey::SavePath), home.path());
        QCOMPARE(Config::number(ConfigKey::NetType), 0);
        QCOMPARE(Config::text(ConfigKey::NetAddress), QString());
        QCOMPARE(Config::number(ConfigKey::NetPort), 1080);
        QCOMPARE(Config::text(ConfigKey::NetUserName), QString());
        QCOMPARE(Config::secret(ConfigKey::NetPassword), QString());
        QCOMPARE(Config::text(ConfigKey::BackupPath), home.path() + QStringLiteral("Backup/"));
        QVERIFY(!Config::date(ConfigKey::LastBackupDate).isValid());
        QVERIFY(!QFile::exists(Config::file())); // reading never creates the file
    }

    void numbersThatAreNotWholeReadAsDefault_data()
    {
        QTest::addColumn<QByteArray>("netType");
        QTest::addColumn<QByteArray>("netPort");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("port");
        QTest::newRow("good") << QByteArray("1") << QByteArray("8080") << 1 << 8080;
        QTest::newRow("words") << QByteArray("socks") << QByteArray("eighty") << 0 << 1080;
        QTest::newRow("fraction") << QByteArray("1.5") << QByteArray("10.0") << 0 << 1080;
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << 0 << 1080;
    }

    void numbersThatAreNotWholeReadAsDefault()
    {
        QFETCH(QByteArray, netType);
        QFETCH(QByteArray, netPort);
        QFETCH(int, type);
        QFETCH(int, port);
        ScratchHome home(false);
        writeConfig("[NetSet]\r\nNetType=" + netType + "\r\nNetPort=" + netPort + "\r\n");
        QCOMPARE(Config::number(ConfigKey::NetType), type);
        QCOMPARE(Config::number(ConfigKey::NetPort), port);
    }

    void autoLoginWithoutSavedPassword()
    {
        ScratchHome home(false);
        writeConfig("[SysOption]\r\nAutoLogin=1\r\nSavePassWord=0\r\n");
        QCOMPARE(Config::flag(ConfigKey::AutoLogin), true);
        QCOMPARE(Config::flag(ConfigKey::SavePassWord), false);
    }

    void writesAreSeenByTheNextRead()
    {
        ScratchHome home(false);
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("张三")));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setNumber(ConfigKey::NetType, 1));
        QVERIFY(Config::setDate(ConfigKey::LastBackupDate, QDate(2026, 12, 31)));
        QCOMPARE(Config::text(ConfigKey::DefaultUserName), QStringLiteral("张三"));
        QCOMPARE(Config::flag(ConfigKey::AutoLogin), true);
        QCOMPARE(Config::number(ConfigKey::NetType), 1);
        QCOMPARE(Config::date(ConfigKey::LastBackupDate), QDate(2026, 12, 31));
        QCOMPARE(ReadIniString(Config::file(), QStringLiteral("SYSOPTION"), QStringLiteral("autologin"), QString()),
                 QStringLiteral("1"));
    }

    void protectedPasswordIsNotReadableInTheFile()
    {
        ScratchHome home(false);
        const QString secret = QStringLiteral("s3cret口令");
        QVERIFY(Config::setSecret(ConfigKey::PassWord, secret));
        QFile f(Config::file());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(!bytes.contains("s3cret"));
        const QString stored =
            ReadIniString(Config::file(), QStringLiteral("SysOption"), QStringLiteral("PassWord"), {});
        QVERIFY(!stored.isEmpty());
        QCOMPARE(stored, stored.toUpper());
        QVERIFY(QByteArray::fromHex(stored.toLatin1()).toHex().toUpper() == stored.toLatin1());
        QCOMPARE(Config::secret(ConfigKey::PassWord), secret);
    }

    // Without a user key nothing can be sealed: the caller hears of it, and the
    // password remembered before stays.
    void secretThatCannotBeSealedIsReported()
    {
        ScratchHome home(false);
        QVERIFY(Config::setSecret(ConfigKey::NetPassword, QStringLiteral("before")));
        const QString stored =
            ReadIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetPassword"), {});
        QFile blocker(home.file(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit()); // no key folder can be made below a file
        QString error;
        QVERIFY(!Config::setSecret(ConfigKey::NetPassword, QStringLiteral("after"), &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(ReadIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetPassword"), {}), stored);
        QVERIFY(Config::setSecret(ConfigKey::NetPassword, QString())); // forgetting needs no key
        QCOMPARE(ReadIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetPassword"), {}), QString());
    }

    void protectedValueIsBoundToUserAndMachine()
    {
        ScratchHome home(false);
        auto writeFile = [&](const QString &name, const QByteArray &bytes) {
            QFile f(home.file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        writeFile(QStringLiteral("machine-a"), "0123456789abcdef0123456789abcdef\n");
        writeFile(QStringLiteral("machine-b"), "fedcba9876543210fedcba9876543210\n");
        const ProtectedValue mine(home.file(QStringLiteral("machine-a")), home.file(QStringLiteral("user-a.key")));
        const QString stored = mine.protect(QStringLiteral("proxy-pass"));
        QCOMPARE(mine.unprotect(stored), QStringLiteral("proxy-pass"));
        QVERIFY(QFile(home.file(QStringLiteral("user-a.key"))).permissions() ==
                (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));

        const ProtectedValue otherMachine(home.file(QStringLiteral("machine-b")),
                                          home.file(QStringLiteral("user-a.key")));
        QCOMPARE(otherMachine.unprotect(stored), QString());
        const ProtectedValue otherUser(home.file(QStringLiteral("machine-a")), home.file(QStringLiteral("user-b.key")));
        QCOMPARE(otherUser.unprotect(stored), QString());
        QVERIFY(!QFile::exists(home.file(QStringLiteral("user-b.key")))); // reading creates no key

        QString damaged = stored;
        damaged[10] = damaged.at(10) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QCOMPARE(mine.unprotect(damaged), QString());
        QCOMPARE(mine.unprotect(QStringLiteral("not hex at all")), QString());
        QCOMPARE(mine.unprotect(QStringLiteral("ABCD")), QString());
        QVERIFY(mine.protect(QStringLiteral("same")) != mine.protect(QStringLiteral("same"))); // fresh nonce
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "TestConfig.moc"
