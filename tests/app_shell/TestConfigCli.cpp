// moyun-cli config: what scripts (the demo among them) use to prepare a
// program folder.

#include "platform/ConfigKeys.h"
#include "support/ScratchHome.h"

#include <QProcess>
#include <QTest>

class TestConfigCli : public QObject
{
    Q_OBJECT

    static QString run(const ScratchHome &home, const QStringList &arguments, int *exitCode,
                       const QByteArray &secret = QByteArray())
    {
        QProcess cli;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!secret.isNull())
            environment.insert(QStringLiteral("MOYUN_CONFIG_SECRET"), QString::fromUtf8(secret));
        cli.setProcessEnvironment(environment);
        cli.start(BuiltProgram(QStringLiteral("moyun-cli")),
                  QStringList{QStringLiteral("--home"), home.path(), QStringLiteral("config")} + arguments);
        cli.closeWriteChannel();
        if (!cli.waitForFinished(10000))
            return QStringLiteral("(timed out)");
        *exitCode = cli.exitCode();
        return QString::fromUtf8(cli.readAllStandardOutput()).trimmed();
    }

private slots:
    void textAndFlagKeys()
    {
        ScratchHome home(false);
        int code = -1;
        run(home, {QStringLiteral("set"), QStringLiteral("DefaultUserName"), QStringLiteral("张三")}, &code);
        QCOMPARE(code, 0);
        run(home, {QStringLiteral("set"), QStringLiteral("autologin"), QStringLiteral("1")}, &code);
        QCOMPARE(code, 0);
        QCOMPARE(Config::text(ConfigKey::DefaultUserName), QStringLiteral("张三"));
        QVERIFY(Config::flag(ConfigKey::AutoLogin));
        QCOMPARE(run(home, {QStringLiteral("get"), QStringLiteral("DefaultUserName")}, &code), QStringLiteral("张三"));
        QCOMPARE(run(home, {QStringLiteral("get"), QStringLiteral("ViewName")}, &code), QStringLiteral("默认显示列表"));
    }

    void secretIsSealedAndNeverPrinted()
    {
        ScratchHome home(false);
        int code = -1;
        run(home, {QStringLiteral("set"), QStringLiteral("PassWord")}, &code, "demo-secret");
        QCOMPARE(code, 0);
        QCOMPARE(Config::secret(ConfigKey::PassWord), QStringLiteral("demo-secret"));
        QFile file(Config::file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains("demo-secret"));
        QCOMPARE(run(home, {QStringLiteral("get"), QStringLiteral("PassWord")}, &code), QStringLiteral("(set)"));
        // A secret on the command line is refused.
        run(home, {QStringLiteral("set"), QStringLiteral("PassWord"), QStringLiteral("visible")}, &code, "x");
        QCOMPARE(code, 64);
    }

    void unknownKeyIsAUsageError()
    {
        ScratchHome home(false);
        int code = -1;
        run(home, {QStringLiteral("get"), QStringLiteral("NoSuchKey")}, &code);
        QCOMPARE(code, 64);
    }
};

QTEST_GUILESS_MAIN(TestConfigCli)
#include "TestConfigCli.moc"
