// Two real moyun processes: the second, started while the first shows its
// login dialog, hands over to the first and ends; the first brings its login
// dialog to the front. Both run offscreen in their own program folder, with
// their own temporary folder so the guard meets no other moyun of this user.

#include "GatewaySimulator.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestSecondInstance : public QObject
{
    Q_OBJECT

    static QProcessEnvironment programEnvironment(const ScratchHome &home, quint16 gatewayPort)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOYUN_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
        env.insert(QStringLiteral("TMPDIR"), home.file(QStringLiteral("tmp")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MOYUN_GATEWAY"), QStringLiteral("127.0.0.1:%1").arg(gatewayPort));
        env.insert(QStringLiteral("MOYUN_DEBUG_WINDOWS"), QStringLiteral("1"));
        env.insert(QStringLiteral("MOYUN_TIP_PAGE_URL"), QString()); // nothing is fetched from outside
        env.insert(QStringLiteral("HOME"), home.file(QStringLiteral("home")));
        return env;
    }

    static bool waitForLine(QProcess &process, QByteArray &seen, const QByteArray &line, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!seen.contains(line)) {
            if (process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
                return false;
            process.waitForReadyRead(100);
            seen += process.readAllStandardError();
        }
        return true;
    }

private slots:
    void secondInstanceRaisesTheFirstOnesLoginDialog()
    {
        ScratchHome home;
        QVERIFY(QFile::exists(home.file(QStringLiteral("MoYun.mdb"))));
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("tmp"))));
        GatewaySimulator sim;
        QVERIFY(sim.start());
        const QString program = BuiltProgram(QStringLiteral("moyun"));

        QProcess first;
        first.setProcessEnvironment(programEnvironment(home, sim.port()));
        first.start(program, {});
        QVERIFY(first.waitForStarted(10000));
        QByteArray firstSaid;
        QVERIFY2(waitForLine(first, firstSaid, "moyun: shown TFrmLogin", 20000), firstSaid.constData());

        QProcess second;
        second.setProcessEnvironment(programEnvironment(home, sim.port()));
        second.start(program, {});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray secondSaid = second.readAllStandardError();
        QVERIFY2(!secondSaid.contains("moyun: shown"), secondSaid.constData()); // it opened no window

        QVERIFY2(waitForLine(first, firstSaid, "moyun: brought to the front: TFrmLogin", 10000), firstSaid.constData());
        QCOMPARE(first.state(), QProcess::Running); // still waiting for the login
        QCOMPARE(sim.journalSize(), 0);             // nobody logged in

        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(TestSecondInstance)
#include "TestSecondInstance.moc"
