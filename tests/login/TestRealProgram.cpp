// The real moyun program, offscreen, in its own program folder and with its
// own runtime folder (so its single-instance guard meets no other moyun of
// this user), against the gateway simulator: a second process started while
// the first shows its login dialog hands over and ends, and the first brings
// that dialog to the front; a remembered account logs in by itself.

#include "GatewaySimulator.h"
#include "platform/ConfigKeys.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

class TestRealProgram : public QObject
{
    Q_OBJECT

    static QProcessEnvironment programEnvironment(const ScratchHome &home, quint16 gatewayPort)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOYUN_HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.file(QStringLiteral("run")));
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

    // The simulator with the account alice/secret1, and the real program
    // started with alice remembered under `password`, logging in by itself.
    static void startWithRememberedAccount(ScratchHome &home, GatewaySimulator &sim, const QString &password,
                                           QProcess &program)
    {
        QVERIFY(QDir().mkpath(home.file(QStringLiteral("tmp"))));
        SimAccount account;
        account.name = QStringLiteral("alice");
        account.password = QStringLiteral("secret1");
        sim.addAccount(account);
        QVERIFY(sim.start());
        QVERIFY(Config::setText(ConfigKey::DefaultUserName, QStringLiteral("alice")));
        QVERIFY(Config::setFlag(ConfigKey::SavePassWord, true));
        QVERIFY(Config::setFlag(ConfigKey::AutoLogin, true));
        QVERIFY(Config::setSecret(ConfigKey::PassWord, password));
        program.setProcessEnvironment(programEnvironment(home, sim.port()));
        program.start(BuiltProgram(QStringLiteral("moyun")), {});
        QVERIFY(program.waitForStarted(10000));
    }

    static void stop(QProcess &program)
    {
        program.terminate();
        if (!program.waitForFinished(5000)) {
            program.kill();
            program.waitForFinished(5000);
        }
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

        stop(first);
    }

    // A remembered account with auto-login: the real program logs in by
    // itself through the login dialog and opens its main window online.
    void autoLoginOpensTheMainWindow()
    {
        ScratchHome home;
        GatewaySimulator sim;
        QProcess program;
        startWithRememberedAccount(home, sim, QStringLiteral("secret1"), program);
        if (QTest::currentTestFailed())
            return;
        QByteArray said;
        QVERIFY2(waitForLine(program, said, "moyun: shown TFrmMain", 20000), said.constData());
        QVERIFY(said.indexOf("moyun: shown TFrmLogin") < said.indexOf("moyun: shown TFrmMain"));
        QVERIFY(sim.waitForJournal(2, 10000));
        const auto journal = sim.journal();
        QCOMPARE(journal.at(0).command, QStringLiteral("Login"));
        QCOMPARE(journal.at(0).account, QStringLiteral("alice"));
        QVERIFY(journal.at(0).digestMatches);
        QCOMPARE(journal.at(1).command, QStringLiteral("QueryBalance")); // online: the start-up sequence runs

        stop(program);
    }

    void messageBoxesAreReportedByTheirClass()
    {
        // A wrong remembered password: the automatic login fails and says so
        // in a shared message box, which has no object name of its own.
        ScratchHome home;
        GatewaySimulator sim;
        QProcess program;
        startWithRememberedAccount(home, sim, QStringLiteral("wrong"), program);
        if (QTest::currentTestFailed())
            return;
        QByteArray said;
        QVERIFY2(waitForLine(program, said, "moyun: shown QMessageBox", 20000), said.constData());
        QVERIFY2(!said.contains("moyun: shown \n"), said.constData());
        stop(program);
    }
};

QTEST_GUILESS_MAIN(TestRealProgram)
#include "TestRealProgram.moc"
