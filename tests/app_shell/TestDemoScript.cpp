// scripts/demo: the gateway simulator with the demo account and the real
// moyun logged in against it, in a fresh program folder, offscreen.

#include "TestConfig.h"
#include "support/ScratchHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {

// The moyun process the script started, found among the script's children.
qint64 childNamed(qint64 parent, const QByteArray &name)
{
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (!children.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> pids = children.readAll().simplified().split(' ');
    for (const QByteArray &pid : pids) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid.toLongLong();
    }
    return -1;
}

} // namespace

class TestDemoScript : public QObject
{
    Q_OBJECT

private slots:
    void demoLogsInAgainstTheSimulator()
    {
        ScratchHome scratch(false);
        QVERIFY(QDir().mkpath(scratch.file(QStringLiteral("tmp"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("MOYUN_HOME"));
        env.insert(QStringLiteral("TMPDIR"), scratch.file(QStringLiteral("tmp")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.file(QStringLiteral("run")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.file(QStringLiteral(".config")));
        env.insert(QStringLiteral("HOME"), scratch.file(QStringLiteral("home")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MOYUN_DEBUG_WINDOWS"), QStringLiteral("1"));
        env.insert(QStringLiteral("MOYUN_DEMO_KEEP"), QStringLiteral("1"));

        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(QStringLiteral(MOYUN_SOURCE_DIR "/scripts/demo"),
                   {QStringLiteral(MOYUN_BIN_DIR).section(QLatin1Char('/'), 0, -2)});
        QVERIFY(demo.waitForStarted());

        // The main window appears without a click: the login was automatic.
        QByteArray said;
        QElapsedTimer timer;
        timer.start();
        while (!said.contains("moyun: shown TFrmMain") && timer.elapsed() < 30000 &&
               demo.state() == QProcess::Running) {
            demo.waitForReadyRead(100);
            said += demo.readAll();
        }
        QVERIFY2(said.contains("moyun: shown TFrmMain"), said.constData());
        const QRegularExpressionMatch folder =
            QRegularExpression(QStringLiteral("demo: program folder (\\S+);")).match(QString::fromUtf8(said));
        QVERIFY2(folder.hasMatch(), said.constData());
        const QString home = folder.captured(1);
        QVERIFY(home.startsWith(scratch.file(QStringLiteral("tmp"))));
        QVERIFY(QFile::exists(home + QStringLiteral("/MoYun.mdb")));
        QVERIFY(QFile::exists(home + QStringLiteral("/systemv.dll")));
        QVERIFY(QFile::exists(home + QStringLiteral("/help.html")));

        // The start-up sequence ran against the simulator for the demo account.
        const QString journalFile = home + QStringLiteral("/gateway-journal.jsonl");
        QStringList commands;
        timer.restart();
        while (!commands.contains(QStringLiteral("GetClientNewVersInfo")) && timer.elapsed() < 20000) {
            QTest::qWait(100);
            commands.clear();
            QFile journal(journalFile);
            if (!journal.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> lines = journal.readAll().split('\n');
            for (const QByteArray &line : lines) {
                const QJsonObject entry = QJsonDocument::fromJson(line).object();
                if (entry.isEmpty())
                    continue;
                commands << entry.value(QStringLiteral("command")).toString();
                QCOMPARE(entry.value(QStringLiteral("account")).toString(), QStringLiteral("demo"));
                QCOMPARE(entry.value(QStringLiteral("result")).toInt(), 0);
            }
        }
        QCOMPARE(commands, (QStringList{QStringLiteral("Login"), QStringLiteral("QueryBalance"),
                                        QStringLiteral("GetTagentInfo"), QStringLiteral("GetSMSFeeInfo"),
                                        QStringLiteral("getLONGSMSINFO"), QStringLiteral("GetClientNewVersInfo")}));

        // Ending MoYun ends the demo and its simulator.
        const qint64 moyun = childNamed(demo.processId(), "moyun");
        const qint64 simulator = childNamed(demo.processId(), "moyun-gateway-s");
        QVERIFY(moyun > 0);
        QVERIFY(simulator > 0);
        QCOMPARE(::kill(pid_t(moyun), SIGTERM), 0);
        QVERIFY(demo.waitForFinished(15000));
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(simulator)));
        QDir(home).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestDemoScript)
#include "TestDemoScript.moc"
