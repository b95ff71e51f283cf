// The updater's core against a real HTTP server on 127.0.0.1: which files
// of a manifest are newer, how each is put in place, the signature check of
// programs and libraries, names that would leave the program folder, broken
// downloads, and the script that swaps the main program once it has ended.

#include "support/ScratchHome.h"
#include "support/UpdateFixture.h"
#include "support/UpdateServer.h"

#include "gateway/CliRunner.h"

#include "app/UpdateManifest.h"
#include "app/Updater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray readAll(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

bool writeFile(const QString &file, const QByteArray &content, QFile::Permissions mode = {})
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size())
        return false;
    out.close();
    return !mode || QFile::setPermissions(file, mode);
}

// Leftovers of unfinished downloads anywhere in the folder.
QStringList partFiles(const QString &folder)
{
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (info.isDir() && !info.isSymLink())
            found += partFiles(info.filePath());
        else if (info.fileName().endsWith(QLatin1String(".part")) || info.fileName().contains(QLatin1String(".tmp")))
            found << info.fileName();
    }
    return found;
}

const QByteArray kElfProgram = QByteArray("\x7f"
                                          "ELF",
                                          4) +
                               QByteArray(300, 'p');

} // namespace

class TestUpdater : public QObject
{
    Q_OBJECT

    ScratchHome *m_home = nullptr;
    UpdateServer *m_server = nullptr;
    TestPublisher m_publisher;
    UpdateContext m_context;

    UpdateEntry entry(const QString &name, const QString &servedAs, bool mainProgram = false) const
    {
        UpdateEntry e;
        e.name = name;
        e.url = m_server->url(servedAs);
        e.date = QDate(2024, 5, 2);
        e.dateText = QStringLiteral("2024-05-02");
        e.isMainProgram = mainProgram;
        return e;
    }

private slots:
    void init()
    {
        m_home = new ScratchHome(false);
        m_server = new UpdateServer;
        QVERIFY(m_server->start());
        m_context = ScratchUpdateContext(m_home->path(), m_publisher.publicKey(), 500);
        QVERIFY(!m_context.programFolder.isEmpty());
    }

    void cleanup()
    {
        delete m_server;
        delete m_home;
    }

    void checkListsTheFilesNewerThanInstalled()
    {
        const QString ini = m_context.updateIni();
        for (const char *name : {"newer.txt", "equal.txt", "older.txt", "nodate.txt", "bad.txt", "a_b.txt"})
            QVERIFY(RecordInstalledDate(ini, QString::fromLatin1(name), QDate(2024, 5, 1)));
        QByteArray manifest;
        const QString url = m_server->url(QStringLiteral("f"));
        manifest +=
            ManifestSection(QStringLiteral("one"), QStringLiteral("newer.txt"), QStringLiteral("2024-05-02"), url);
        manifest +=
            ManifestSection(QStringLiteral("two"), QStringLiteral("equal.txt"), QStringLiteral("2024-05-01"), url);
        manifest +=
            ManifestSection(QStringLiteral("3"), QStringLiteral("older.txt"), QStringLiteral("2024-04-30"), url);
        manifest += ManifestSection(QStringLiteral("4"), QStringLiteral("nodate.txt"), QString(), url);
        manifest += ManifestSection(QStringLiteral("5"), QStringLiteral("bad.txt"), QStringLiteral("next week"), url);
        // "." and "_" share one section of update.ini.
        manifest += ManifestSection(QStringLiteral("6"), QStringLiteral("a.b.txt"), QStringLiteral("2024-05-01"), url);
        // Never installed: anything after 25 June 1905 is newer.
        manifest +=
            ManifestSection(QStringLiteral("7"), QStringLiteral("first.txt"), QStringLiteral("1905-06-26"), url);
        manifest +=
            ManifestSection(QStringLiteral("8"), QStringLiteral("ancient.txt"), QStringLiteral("1905-06-25"), url);
        manifest += ManifestSection(QStringLiteral("9"), QStringLiteral("moyun"), QStringLiteral("2024-05-02"), url);
        manifest += ManifestSection(QStringLiteral("10"), QStringLiteral("MoYun"), QStringLiteral("2024-05-02"), url);
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"), manifest));

        QString error;
        QVERIFY2(FetchManifest(m_context, m_server->url(QStringLiteral("UpdateConfig.ini")), &error),
                 qPrintable(error));
        const QList<UpdateEntry> newer = TakeNewerEntries(m_context);
        QVERIFY(!QFileInfo::exists(m_context.manifestFile()));

        QStringList names;
        for (const UpdateEntry &e : newer)
            names << e.name;
        QCOMPARE(names,
                 (QStringList{QStringLiteral("newer.txt"), QStringLiteral("nodate.txt"), QStringLiteral("bad.txt"),
                              QStringLiteral("first.txt"), QStringLiteral("moyun"), QStringLiteral("MoYun")}));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(newer.at(1).dateText, today);
        QCOMPARE(newer.at(2).dateText, QStringLiteral("next week"));
        QCOMPARE(newer.at(2).date, QDate::currentDate());
        QCOMPARE(newer.at(0).date, QDate(2024, 5, 2));
        // Only the exact name of the main program marks it.
        QVERIFY(newer.at(4).isMainProgram);
        QVERIFY(!newer.at(5).isMainProgram);
        QVERIFY(!newer.at(0).isMainProgram);
    }

    void missingManifestFails()
    {
        QString error;
        QVERIFY(!FetchManifest(m_context, m_server->url(QStringLiteral("UpdateConfig.ini")), &error));
        QVERIFY2(error.contains(QLatin1String("404")), qPrintable(error));
        QVERIFY(!QFileInfo::exists(m_context.manifestFile()));
    }

    void dataFilesReplaceTheirTargetAndRecordTheDate()
    {
        QVERIFY(writeFile(m_home->file(QStringLiteral("help.html")), "old help"));
        QVERIFY(m_server->put(QStringLiteral("help.html"), "new help"));
        QVERIFY(m_server->put(QStringLiteral("Ink.skn"), "QWidget {}"));
        for (const auto &[name, served, content] :
             {std::tuple{"help.html", "help.html", QByteArray("new help")},
              std::tuple{"Skins\\Ink\\Ink.skn", "Ink.skn", QByteArray("QWidget {}")}}) {
            const UpdateOutcome outcome =
                InstallUpdateEntry(m_context, entry(QString::fromLatin1(name), QString::fromLatin1(served)));
            QVERIFY2(outcome.done, qPrintable(outcome.reason));
            QCOMPARE(InstalledDate(m_context.updateIni(), QString::fromLatin1(name)), QDate(2024, 5, 2));
        }
        QCOMPARE(readAll(m_home->file(QStringLiteral("help.html"))), QByteArray("new help"));
        const QString skin = m_home->file(QStringLiteral("Skins/Ink/Ink.skn"));
        QCOMPARE(readAll(skin), QByteArray("QWidget {}"));
        // Owner, group and others: for the user alone.
        QCOMPARE(QFileInfo(skin).permissions() & QFile::Permissions(0x7077), PrivateDataFileMode());
        QCOMPARE(partFiles(m_home->path()), QStringList());
        // No signature was asked for a data file.
        QVERIFY(!m_server->requests().join(QLatin1Char(' ')).contains(QLatin1String(".sig")));
    }

    void programsAndLibrariesNeedAValidSignature_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("signature"); // valid, hex, none, tampered, other-key
        QTest::addColumn<bool>("installedExecutable");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("accepted");

        const QByteArray library = kElfProgram + "library";
        QTest::newRow("signed library") << "libsms.so.2" << library << "valid" << false << true << true;
        QTest::newRow("signed library, hex signature") << "lib/libsms.so" << library << "hex" << false << true << true;
        QTest::newRow("unsigned library") << "libsms.so.2" << library << "none" << false << true << false;
        QTest::newRow("tampered library") << "libsms.so.2" << library << "tampered" << false << true << false;
        QTest::newRow("library of another key") << "libsms.so.2" << library << "other-key" << false << true << false;
        QTest::newRow("build without a key") << "libsms.so.2" << library << "valid" << false << false << false;
        QTest::newRow("unsigned over an executable")
            << "tool" << QByteArray("plain") << "none" << true << true << false;
        QTest::newRow("unsigned new script")
            << "newtool" << QByteArray("#!/bin/sh\nrm -rf ~\n") << "none" << false << true << false;
        QTest::newRow("signed new program") << "newtool" << kElfProgram << "valid" << false << true << true;
        QTest::newRow("unsigned data file") << "notes.txt" << QByteArray("plain") << "none" << false << true << true;
    }

    void programsAndLibrariesNeedAValidSignature()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, signature);
        QFETCH(bool, installedExecutable);
        QFETCH(bool, withKey);
        QFETCH(bool, accepted);

        const QString target = m_home->file(name);
        QVERIFY(
            writeFile(target, "installed copy", installedExecutable ? PrivateProgramMode() : PrivateDataFileMode()));
        QVERIFY(m_server->put(QStringLiteral("file"), content));
        if (signature == QLatin1String("valid"))
            QVERIFY(m_server->put(QStringLiteral("file.sig"), m_publisher.sign(content)));
        else if (signature == QLatin1String("hex"))
            QVERIFY(m_server->put(QStringLiteral("file.sig"), m_publisher.sign(content).toHex() + "\n"));
        else if (signature == QLatin1String("tampered"))
            QVERIFY(m_server->put(QStringLiteral("file.sig"), m_publisher.sign(content + "!")));
        else if (signature == QLatin1String("other-key"))
            QVERIFY(m_server->put(QStringLiteral("file.sig"), TestPublisher().sign(content)));
        if (!withKey)
            m_context.publisherKey.clear();

        const UpdateOutcome outcome = InstallUpdateEntry(m_context, entry(name, QStringLiteral("file")));
        QCOMPARE(outcome.done, accepted);
        QCOMPARE(readAll(target), accepted ? content : QByteArray("installed copy"));
        QCOMPARE(InstalledDate(m_context.updateIni(), name), accepted ? QDate(2024, 5, 2) : DefaultInstalledDate());
        QCOMPARE(partFiles(m_home->path()), QStringList());
        if (accepted) {
            const bool program = name != QLatin1String("notes.txt");
            QCOMPARE(bool(QFileInfo(target).permissions() & QFile::ExeOwner), program);
        } else {
            QVERIFY(!outcome.reason.isEmpty());
        }
    }

    void mainProgramWaitsBesideTheInstalledOne_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed") << "valid" << true;
        QTest::newRow("unsigned") << "none" << false;
        QTest::newRow("tampered") << "tampered" << false;
    }

    void mainProgramWaitsBesideTheInstalledOne()
    {
        QFETCH(QString, signature);
        QFETCH(bool, accepted);
        const QByteArray program = kElfProgram + "new version";
        QVERIFY(m_server->put(QStringLiteral("moyun"), program));
        if (signature == QLatin1String("valid"))
            QVERIFY(m_server->put(QStringLiteral("moyun.sig"), m_publisher.sign(program)));
        else if (signature == QLatin1String("tampered"))
            QVERIFY(m_server->put(QStringLiteral("moyun.sig"), m_publisher.sign(kElfProgram)));

        const UpdateOutcome outcome =
            InstallUpdateEntry(m_context, entry(QStringLiteral("moyun"), QStringLiteral("moyun"), true));
        QCOMPARE(outcome.done, accepted);
        QCOMPARE(outcome.mainProgramStaged, accepted);
        // The installed program is never written over directly.
        QCOMPARE(readAll(m_context.mainProgramFile), QByteArray("old program"));
        QCOMPARE(QFileInfo::exists(m_context.stagedMainProgram()), accepted);
        if (accepted) {
            QCOMPARE(readAll(m_context.stagedMainProgram()), program);
            QVERIFY(QFileInfo(m_context.stagedMainProgram()).permissions() & QFile::ExeOwner);
        }
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("moyun")),
                 accepted ? QDate(2024, 5, 2) : DefaultInstalledDate());
    }

    void installedMainProgramIsLeftToThePackageManager()
    {
        QTemporaryDir installed;
        m_context.mainProgramFile = installed.filePath(QStringLiteral("moyun"));
        QVERIFY(writeFile(m_context.mainProgramFile, "installed", PrivateProgramMode()));
        QVERIFY(!CanReplaceMainProgram(m_context));
        QVERIFY(m_server->put(QStringLiteral("moyun"), kElfProgram));

        const UpdateOutcome outcome =
            InstallUpdateEntry(m_context, entry(QStringLiteral("moyun"), QStringLiteral("moyun"), true));
        QVERIFY(!outcome.done);
        QVERIFY(outcome.packageManager);
        QVERIFY(outcome.reason.contains(QStringLiteral("软件包管理器")));
        QCOMPARE(m_server->requests(), QStringList());
        QVERIFY(!QFileInfo::exists(m_context.stagedMainProgram()));
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("moyun")), DefaultInstalledDate());
    }

    void namesOutsideTheProgramFolderAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("absolute") << "/tmp/escape.txt";
        QTest::newRow("drive") << "C:\\escape.txt";
        QTest::newRow("parent") << "../escape.txt";
        QTest::newRow("parent with backslashes") << "Skins\\..\\..\\escape.txt";
        QTest::newRow("parent inside") << "Skins/../escape.txt";
        QTest::newRow("link to outside") << "out/escape.txt";
        QTest::newRow("link below a folder") << "Skins/away/escape.txt";
        QTest::newRow("dangling link") << "gone/escape.txt";
        QTest::newRow("file link to outside") << "linked.txt";
        QTest::newRow("the database") << "MoYun.mdb";
        QTest::newRow("the settings") << "config.INI";
        QTest::newRow("empty") << "";
    }

    void namesOutsideTheProgramFolderAreRefused()
    {
        QFETCH(QString, name);
        QTemporaryDir outside;
        QVERIFY(QFile::link(outside.path(), m_home->file(QStringLiteral("out"))));
        QVERIFY(QDir().mkpath(m_home->file(QStringLiteral("Skins"))));
        QVERIFY(QFile::link(outside.path(), m_home->file(QStringLiteral("Skins/away"))));
        QVERIFY(QFile::link(m_home->file(QStringLiteral("nowhere")), m_home->file(QStringLiteral("gone"))));
        QVERIFY(
            QFile::link(outside.filePath(QStringLiteral("linked.txt")), m_home->file(QStringLiteral("linked.txt"))));
        QVERIFY(m_server->put(QStringLiteral("file"), "payload"));

        const UpdateOutcome outcome = InstallUpdateEntry(m_context, entry(name, QStringLiteral("file")));
        QVERIFY(!outcome.done);
        QVERIFY(!outcome.reason.isEmpty());
        QCOMPARE(m_server->requests(), QStringList());
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(partFiles(m_home->path()), QStringList());
    }

    void namesInsideTheProgramFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "help.html"
                               << "help.html";
        QTest::newRow("subfolder") << "Skins\\Ink.skn"
                                   << "Skins/Ink.skn";
        QTest::newRow("dot and double slash") << "./Skins//Ink.skn"
                                              << "Skins/Ink.skn";
        QTest::newRow("link inside") << "inner/Ink.skn"
                                     << "Skins/Ink.skn";
    }

    void namesInsideTheProgramFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QVERIFY(QDir().mkpath(m_home->file(QStringLiteral("Skins"))));
        QVERIFY(QFile::link(m_home->file(QStringLiteral("Skins")), m_home->file(QStringLiteral("inner"))));
        const UpdateTarget target = ResolveUpdateTarget(m_context.programFolder, name);
        QVERIFY2(target.error.isEmpty(), qPrintable(target.error));
        QCOMPARE(QFileInfo(target.file).canonicalPath(), QFileInfo(m_home->file(file)).canonicalPath());
        QCOMPARE(QFileInfo(target.file).fileName(), QFileInfo(file).fileName());
    }

    void brokenDownloadsLeaveTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dropped midway") << "drop/big.txt"
                                        << "连接中断";
        QTest::newRow("silent midway") << "stall/big.txt"
                                       << "没有收到数据";
        QTest::newRow("not on the server") << "missing.txt"
                                           << "404";
    }

    void brokenDownloadsLeaveTheOldFileWhole()
    {
        QFETCH(QString, served);
        QFETCH(QString, reason);
        QVERIFY(m_server->put(QStringLiteral("big.txt"), QByteArray(200000, 'n')));
        const QString target = m_home->file(QStringLiteral("big.txt"));
        QVERIFY(writeFile(target, "old and whole"));
        QList<qint64> progress;
        DownloadOptions options;
        options.progress = [&progress](qint64 received, qint64 total) {
            progress << received;
            QCOMPARE(total, qint64(200000));
        };

        const UpdateOutcome outcome = InstallUpdateEntry(m_context, entry(QStringLiteral("big.txt"), served), options);
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
        QCOMPARE(readAll(target), QByteArray("old and whole"));
        QCOMPARE(partFiles(m_home->path()), QStringList());
        QCOMPARE(InstalledDate(m_context.updateIni(), QStringLiteral("big.txt")), DefaultInstalledDate());
        if (served.startsWith(QLatin1String("stall")))
            QVERIFY(!progress.isEmpty() && progress.last() < 200000);
    }

    void cliUpdatesTheProgramFolder()
    {
        const QByteArray program = kElfProgram + "new version";
        QVERIFY(m_server->put(QStringLiteral("moyun"), program));
        QVERIFY(m_server->put(QStringLiteral("moyun.sig"), m_publisher.sign(program)));
        QVERIFY(m_server->put(QStringLiteral("libsms.so.2"), kElfProgram));
        QVERIFY(m_server->put(QStringLiteral("help.html"), "new help"));
        QVERIFY(RecordInstalledDate(m_context.updateIni(), QStringLiteral("old.txt"), QDate(2024, 5, 1)));
        QByteArray manifest;
        manifest += ManifestSection(QStringLiteral("help"), QStringLiteral("help.html"), QStringLiteral("2024-05-02"),
                                    m_server->url(QStringLiteral("help.html")));
        manifest += ManifestSection(QStringLiteral("old"), QStringLiteral("old.txt"), QStringLiteral("2024-04-01"),
                                    m_server->url(QStringLiteral("help.html")));
        manifest += ManifestSection(QStringLiteral("escape"), QStringLiteral("../escape.txt"),
                                    QStringLiteral("2024-05-02"), m_server->url(QStringLiteral("help.html")));
        manifest += ManifestSection(QStringLiteral("lib"), QStringLiteral("libsms.so.2"), QStringLiteral("2024-05-02"),
                                    m_server->url(QStringLiteral("libsms.so.2")));
        manifest += ManifestSection(QStringLiteral("main"), QStringLiteral("moyun"), QStringLiteral("2024-05-02"),
                                    m_server->url(QStringLiteral("moyun")));
        QVERIFY(m_server->put(QStringLiteral("UpdateConfig.ini"), manifest));

        const CliRun run = runCli({QStringLiteral("--home"), m_home->path(), QStringLiteral("update"),
                                   m_server->url(QStringLiteral("UpdateConfig.ini")), QStringLiteral("--publisher-key"),
                                   m_publisher.publicKeyHex()});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = run.lines();
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("help.html\t完成"));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("../escape.txt\t失败\t")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("libsms.so.2\t失败\t")), qPrintable(lines.at(2)));
        QVERIFY2(lines.at(2).contains(QStringLiteral("签名")), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("moyun\t完成"));
        QCOMPARE(readAll(m_home->file(QStringLiteral("help.html"))), QByteArray("new help"));
        QCOMPARE(readAll(m_context.mainProgramFile), program);
        QVERIFY(!QFileInfo::exists(m_context.stagedMainProgram()));
        QVERIFY(!QFileInfo::exists(m_context.manifestFile()));
        QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("libsms.so.2"))));

        // A manifest that is not there.
        const CliRun missing = runCli({QStringLiteral("--home"), m_home->path(), QStringLiteral("update"),
                                       m_server->url(QStringLiteral("nothing.ini"))});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("检测升级文件失败!")), qPrintable(missing.err));
    }

    void replaceScriptSwapsTheProgramAfterItEnds()
    {
        // A copy of a program folder, with characters a shell would take apart.
        const QString folder = m_home->file(QStringLiteral("copy of 'MoYun' $HOME/"));
        QVERIFY(QDir().mkpath(folder));
        const QString exe = folder + QStringLiteral("moyun");
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), exe));
        const QString staged = exe + QStringLiteral(".tmp");
        QVERIFY(writeFile(staged, "#!/bin/sh\necho new version\n", PrivateProgramMode()));
        const QByteArray oldProgram = readAll(exe);

        QProcess running;
        running.start(exe, {QStringLiteral("30")});
        QVERIFY(running.waitForStarted());
        QString error;
        QVERIFY2(WriteReplaceScript(folder, exe, staged, running.processId(), &error), qPrintable(error));
        const QString script = folder + QStringLiteral("_deleteme.sh");
        QVERIFY(QFileInfo(script).isExecutable());
        QVERIFY(StartReplaceScript(folder));

        // While the program runs, its file stays as it is.
        QTest::qWait(1500);
        QCOMPARE(readAll(exe), oldProgram);
        QVERIFY(QFileInfo::exists(script));

        running.kill();
        QVERIFY(running.waitForFinished());
        QTRY_COMPARE_WITH_TIMEOUT(readAll(exe), QByteArray("#!/bin/sh\necho new version\n"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(script), 10000);
        QVERIFY(!QFileInfo::exists(staged));
        QProcess started;
        started.start(exe, {});
        QVERIFY(started.waitForFinished());
        QCOMPARE(started.readAllStandardOutput(), QByteArray("new version\n"));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "TestUpdater.moc"
