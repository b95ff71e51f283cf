// The install tree: `cmake --install` of this build into a scratch prefix,
// then the installed programs run as a new user would run them, with a fresh
// home and no MOYUN_HOME: moyun fills ~/.local/share/MoYun from share/moyun
// on its first start, and logs in to the installed simulator.

#include "TestConfig.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the process's output until it contains the text, it ends, or the
// time is up; returns whether the text came.
bool waitForText(QProcess &process, QByteArray &said, const QByteArray &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!said.contains(text) && timer.elapsed() < timeoutMs) {
        process.waitForReadyRead(100);
        said += process.readAll();
        if (process.state() != QProcess::Running) {
            said += process.readAll();
            break;
        }
    }
    return said.contains(text);
}

void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_prefix;
    QString m_home;
    QProcessEnvironment m_env;

    QString installed(const QString &name) const { return m_prefix + QStringLiteral("/bin/") + name; }
    QString userFolder() const { return m_home + QStringLiteral("/.local/share/MoYun/"); }

    int runCli(const QStringList &args, const QByteArray &secret = QByteArray())
    {
        QProcess cli;
        QProcessEnvironment env = m_env;
        if (!secret.isNull())
            env.insert(QStringLiteral("MOYUN_CONFIG_SECRET"), QString::fromLatin1(secret));
        cli.setProcessEnvironment(env);
        cli.start(installed(QStringLiteral("moyun-cli")), args);
        if (!cli.waitForFinished(30000))
            return -1;
        return cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        m_prefix = m_scratch.filePath(QStringLiteral("prefix"));
        m_home = m_scratch.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(m_home));
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("tmp"))));
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("run"))));

        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(
            QStringLiteral(MOYUN_CMAKE_COMMAND),
            {QStringLiteral("--install"), QStringLiteral(MOYUN_BUILD_DIR), QStringLiteral("--prefix"), m_prefix});
        QVERIFY(install.waitForFinished(120000));
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());

        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"MOYUN_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "MOYUN_CONFIG_SECRET"})
            m_env.remove(QString::fromLatin1(name));
        m_env.insert(QStringLiteral("HOME"), m_home);
        m_env.insert(QStringLiteral("TMPDIR"), m_scratch.filePath(QStringLiteral("tmp")));
        // The single-instance guard of the installed program lives here.
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("MOYUN_DEBUG_WINDOWS"), QStringLiteral("1"));
        m_env.insert(QStringLiteral("MOYUN_TIP_PAGE_URL"), QString());
    }

    void installHoldsTheProgramsAndTheSharedFiles()
    {
        for (const char *program : {"moyun", "moyun-cli", "moyun-gateway-sim"})
            QVERIFY2(QFileInfo(installed(QString::fromLatin1(program))).isExecutable(), program);
        const QString share = m_prefix + QStringLiteral("/share/moyun/");
        for (const char *file :
             {"MoYun.mdb", "help.html", "systemv.dll", "Skins/Ink.skn", "Skins/Jade.ini", "Skins/Porcelain.skn"})
            QVERIFY2(QFileInfo::exists(share + QString::fromLatin1(file)), file);
        QVERIFY(!QDir(share + QStringLiteral("SysImages")).entryList(QDir::Files).isEmpty());
        // Nothing but the programs in bin/: no database that would make it a portable folder.
        QCOMPARE(
            QDir(m_prefix + QStringLiteral("/bin")).entryList(QDir::Files),
            (QStringList{QStringLiteral("moyun"), QStringLiteral("moyun-cli"), QStringLiteral("moyun-gateway-sim")}));
    }

    void firstStartFillsTheUserFolderAndLogsIn()
    {
        // The installed simulator finds its demo accounts in the install.
        QProcess simulator;
        simulator.setProcessChannelMode(QProcess::MergedChannels);
        const QString journal = m_scratch.filePath(QStringLiteral("journal.jsonl"));
        simulator.start(installed(QStringLiteral("moyun-gateway-sim")),
                        {QStringLiteral("--demo"), QStringLiteral("--journal"), journal});
        QByteArray simSaid;
        QVERIFY2(waitForText(simulator, simSaid, "listening 127.0.0.1:", 20000), simSaid.constData());
        waitForText(simulator, simSaid, "\n", 5000);
        const QRegularExpressionMatch port =
            QRegularExpression(QStringLiteral("listening 127\\.0\\.0\\.1:(\\d+)")).match(QString::fromLatin1(simSaid));
        QVERIFY(port.hasMatch());
        m_env.insert(QStringLiteral("MOYUN_GATEWAY"), QStringLiteral("127.0.0.1:") + port.captured(1));

        // First start: no account remembered yet, so the login dialog.
        {
            QProcess moyun;
            moyun.setProcessEnvironment(m_env);
            moyun.setProcessChannelMode(QProcess::MergedChannels);
            moyun.start(installed(QStringLiteral("moyun")), QStringList());
            QByteArray said;
            QVERIFY2(waitForText(moyun, said, "moyun: shown TFrmLogin", 30000), said.constData());
            stop(moyun);
        }
        for (const char *file :
             {"MoYun.mdb", "help.html", "systemv.dll", "Skins/Ink.skn", "Skins/Jade.ini", "Skins/Porcelain.skn"})
            QVERIFY2(QFileInfo::exists(userFolder() + QString::fromLatin1(file)), file);
        QVERIFY(!QDir(userFolder() + QStringLiteral("SysImages")).entryList(QDir::Files).isEmpty());
        // The user's folder and its database are the user's alone.
        QCOMPARE(int(QFileInfo(userFolder()).permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                     QFile::ExeUser));
        QCOMPARE(int(QFileInfo(userFolder() + QStringLiteral("MoYun.mdb")).permissions() & 0x7777),
                 int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
        QVERIFY(!QFileInfo::exists(m_prefix + QStringLiteral("/bin/MoYun.mdb")));
        QVERIFY(!QFileInfo::exists(m_prefix + QStringLiteral("/bin/Config.ini")));

        // The installed moyun-cli works on the same folder: remember the demo
        // account, and the next start logs in by itself.
        QCOMPARE(runCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("DefaultUserName"),
                         QStringLiteral("demo")}),
                 0);
        QCOMPARE(runCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("SavePassWord"),
                         QStringLiteral("1")}),
                 0);
        QCOMPARE(
            runCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("AutoLogin"), QStringLiteral("1")}),
            0);
        QCOMPARE(runCli({QStringLiteral("config"), QStringLiteral("set"), QStringLiteral("PassWord")}, "demo"), 0);
        QVERIFY(QFileInfo::exists(userFolder() + QStringLiteral("Config.ini")));

        // A file of the user's is kept on later starts.
        QFile mine(userFolder() + QStringLiteral("Skins/Ink.skn"));
        QVERIFY(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mine.write("/* mine */\n");
        mine.close();

        QProcess moyun;
        moyun.setProcessEnvironment(m_env);
        moyun.setProcessChannelMode(QProcess::MergedChannels);
        moyun.start(installed(QStringLiteral("moyun")), QStringList());
        QByteArray said;
        QVERIFY2(waitForText(moyun, said, "moyun: shown TFrmMain", 30000), said.constData());
        // The login dialog logs in by itself before the main window shows.
        QVERIFY(said.indexOf("moyun: shown TFrmLogin") < said.indexOf("moyun: shown TFrmMain"));
        stop(moyun);
        stop(simulator);
        QFile requests(journal);
        QVERIFY(requests.open(QIODevice::ReadOnly));
        bool loggedIn = false;
        for (const QByteArray &line : requests.readAll().split('\n')) {
            const QJsonObject entry = QJsonDocument::fromJson(line).object();
            if (entry.value(QStringLiteral("command")).toString() == QLatin1String("Login"))
                loggedIn = entry.value(QStringLiteral("account")).toString() == QLatin1String("demo") &&
                           entry.value(QStringLiteral("result")).toInt(-1) == 0;
        }
        QVERIFY(loggedIn);
        QFile kept(userFolder() + QStringLiteral("Skins/Ink.skn"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("/* mine */\n"));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "TestInstall.moc"
