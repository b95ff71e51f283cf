// The Debian package: scripts/package builds it from this build folder; its
// metadata and contents are read with dpkg-deb, lintian, desktop-file-validate
// and appstreamcli judge it, and the programs run from a scratch root it is
// unpacked into, for a new user with a fresh home.

#include "TestConfig.h"
#include "support/UpdateServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out; // stdout and stderr
};

Run run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env = {},
        int timeoutMs = 120000)
{
    QProcess process;
    if (!env.isEmpty())
        process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.out = QString::fromUtf8(process.readAll());
    return result;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_scratch;
    QString m_deb;
    QString m_root; // the package unpacked

    QString unpacked(const QString &path) const { return m_root + path; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_scratch.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOYUN_BUILD_DIR"), QStringLiteral(MOYUN_BUILD_DIR));
        const Run packaged = run(QStringLiteral(MOYUN_SOURCE_DIR "/scripts/package"),
                                 {QStringLiteral("--no-build"), QStringLiteral("--output"), m_scratch.path()}, env);
        QVERIFY2(packaged.exitCode == 0, qPrintable(packaged.out));
        m_deb = packaged.out.trimmed().section(QLatin1Char('\n'), -1);
        QVERIFY2(
            QRegularExpression(QStringLiteral("/moyun_\\d+\\.\\d+\\.\\d+_[a-z0-9]+\\.deb$")).match(m_deb).hasMatch(),
            qPrintable(m_deb));
        QVERIFY(QFileInfo(m_deb).isFile());
        m_root = m_scratch.filePath(QStringLiteral("root"));
        const Run extracted = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(extracted.exitCode == 0, qPrintable(extracted.out));
    }

    void controlFieldsAndDependencies()
    {
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb});
        QCOMPARE(info.exitCode, 0);
        QVERIFY(info.out.contains(QStringLiteral("Package: moyun\n")));
        QVERIFY(info.out.contains(QStringLiteral("Architecture: ")));
        // Computed from the programs: the libraries they link.
        const QString depends = info.out.section(QStringLiteral("Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
        for (const char *library : {"libqt6widgets6", "libqt6network6", "libsqlcipher0", "libsodium23", "libc6"})
            QVERIFY2(depends.contains(QString::fromLatin1(library)), qPrintable(depends));
    }

    void contentsAreOwnedByRootWithTheProgramsExecutable()
    {
        const Run listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb});
        QCOMPARE(listing.exitCode, 0);
        QStringList paths;
        for (const QString &line : listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList fields = line.simplified().split(QLatin1Char(' '));
            QVERIFY2(fields.value(1) == QLatin1String("root/root"), qPrintable(line));
            const QString path = fields.value(5);
            const bool program = path.startsWith(QLatin1String("./usr/bin/"));
            if (!path.endsWith(QLatin1Char('/')))
                QVERIFY2(fields.value(0) == (program ? QLatin1String("-rwxr-xr-x") : QLatin1String("-rw-r--r--")),
                         qPrintable(line));
            paths << path;
        }
        QStringList expected = {QStringLiteral("./usr/bin/moyun"),
                                QStringLiteral("./usr/bin/moyun-cli"),
                                QStringLiteral("./usr/bin/moyun-gateway-sim"),
                                QStringLiteral("./usr/share/moyun/MoYun.mdb"),
                                QStringLiteral("./usr/share/moyun/help.html"),
                                QStringLiteral("./usr/share/moyun/systemv.dll"),
                                QStringLiteral("./usr/share/moyun/Skins/Ink.skn"),
                                QStringLiteral("./usr/share/applications/cn.moyun.MoYun.desktop"),
                                QStringLiteral("./usr/share/metainfo/cn.moyun.MoYun.metainfo.xml"),
                                QStringLiteral("./usr/share/icons/hicolor/scalable/apps/moyun.svg"),
                                QStringLiteral("./usr/share/doc/moyun/copyright"),
                                QStringLiteral("./usr/share/doc/moyun/changelog.gz")};
        for (const char *program : {"moyun", "moyun-cli", "moyun-gateway-sim"})
            expected << QStringLiteral("./usr/share/man/man1/%1.1.gz").arg(QString::fromLatin1(program));
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            expected << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/moyun.png").arg(size);
        for (const QString &path : expected)
            QVERIFY2(paths.contains(path), qPrintable(path));
        QVERIFY(!paths.join(QLatin1Char(' ')).contains(QLatin1String("/usr/local")));
    }

    void lintianDesktopFileAndMetainfoFindNoError()
    {
        const Run lintian = run(QStringLiteral("lintian"), {m_deb});
        QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out));
        QVERIFY2(!QRegularExpression(QStringLiteral("^E: "), QRegularExpression::MultilineOption)
                      .match(lintian.out)
                      .hasMatch(),
                 qPrintable(lintian.out));

        const QString entry = unpacked(QStringLiteral("/usr/share/applications/cn.moyun.MoYun.desktop"));
        const Run desktop = run(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY2(desktop.exitCode == 0 && !desktop.out.contains(QLatin1String("error:")), qPrintable(desktop.out));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const char *line : {"Name=墨云", "Exec=moyun", "Icon=moyun", "Type=Application"})
            QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
        const QString categories = lines.filter(QRegularExpression(QStringLiteral("^Categories="))).value(0);
        QVERIFY2(categories.contains(QLatin1String("Office;")) && categories.contains(QLatin1String("Network;")),
                 qPrintable(categories));

        const Run metainfo = run(QStringLiteral("appstreamcli"),
                                 {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                  unpacked(QStringLiteral("/usr/share/metainfo/cn.moyun.MoYun.metainfo.xml"))});
        QVERIFY2(metainfo.exitCode == 0, qPrintable(metainfo.out));
    }

    void unpackedProgramsSeedAFreshUsersFolder()
    {
        const QString home = m_scratch.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        QVERIFY(QDir().mkpath(m_scratch.filePath(QStringLiteral("run"))));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"MOYUN_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "MOYUN_CONFIG_SECRET"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MOYUN_DEBUG_WINDOWS"), QStringLiteral("1"));
        env.insert(QStringLiteral("MOYUN_TIP_PAGE_URL"), QString());
        env.insert(QStringLiteral("MOYUN_GATEWAY"), QStringLiteral("127.0.0.1:1"));
        const QString userFolder = home + QStringLiteral("/.local/share/MoYun/");

        // MoYun itself, to its login window.
        QProcess moyun;
        moyun.setProcessEnvironment(env);
        moyun.setProcessChannelMode(QProcess::MergedChannels);
        moyun.start(unpacked(QStringLiteral("/usr/bin/moyun")), QStringList());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += moyun.readAll()).contains("moyun: shown TFrmLogin") ||
                                     moyun.state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(said.contains("moyun: shown TFrmLogin"), said.constData());
        moyun.terminate();
        if (!moyun.waitForFinished(15000)) {
            moyun.kill();
            moyun.waitForFinished();
        }
        for (const char *file : {"MoYun.mdb", "help.html", "systemv.dll", "Skins/Ink.skn"})
            QVERIFY2(QFileInfo::exists(userFolder + QString::fromLatin1(file)), file);
        QVERIFY(!QFileInfo::exists(unpacked(QStringLiteral("/usr/bin/MoYun.mdb"))));

        // moyun-cli reads the database of the same folder.
        const Run groups = run(unpacked(QStringLiteral("/usr/bin/moyun-cli")), {QStringLiteral("groups")}, env);
        QVERIFY2(groups.exitCode == 0, qPrintable(groups.out));
        QVERIFY2(groups.out.startsWith(QStringLiteral("所有分组\t0\n")), qPrintable(groups.out));
        // The installed main program is left to the package manager.
        UpdateServer server;
        QVERIFY(server.start());
        QVERIFY(server.put(QStringLiteral("moyun"), "new program"));
        QVERIFY(server.put(QStringLiteral("UpdateConfig.ini"),
                           ManifestSection(QStringLiteral("main"), QStringLiteral("moyun"),
                                           QStringLiteral("2024-05-02"), server.url(QStringLiteral("moyun")))));
        const Run update = run(unpacked(QStringLiteral("/usr/bin/moyun-cli")),
                               {QStringLiteral("update"), server.url(QStringLiteral("UpdateConfig.ini"))}, env);
        QCOMPARE(update.exitCode, 1);
        QVERIFY2(update.out.startsWith(QStringLiteral("moyun\t失败\t")) &&
                     update.out.contains(QStringLiteral("软件包管理器")),
                 qPrintable(update.out));
        QVERIFY(!server.requests().contains(QStringLiteral("/moyun")));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "TestPackage.moc"
