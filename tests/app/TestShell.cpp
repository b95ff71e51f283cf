// The desktop helpers: shortcut entries, the autostart check, the folders,
// running programs and resolving host names.

#include "support/ScratchHome.h"

#include "app/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foldersFollowXdg();
    void shortcutNeedsTheDesktopExtension();
    void shortcutEntry_data();
    void shortcutEntry();
    void autoRun();
    void runAndWait();
    void runCommandAndWait();
    void resolveHostAddress();

private:
    ScratchHome *m_home = nullptr;
    QByteArray m_oldDataHome;
    QByteArray m_oldConfigDirs;
};

void TestShell::init()
{
    m_home = new ScratchHome(false);
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_DATA_HOME", m_home->file(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", (m_home->file(QStringLiteral("etcxdg")) + QStringLiteral(":/etc/xdg")).toLocal8Bit());
}

void TestShell::cleanup()
{
    qputenv("XDG_DATA_HOME", m_oldDataHome);
    qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
    delete m_home;
}

void TestShell::foldersFollowXdg()
{
    QCOMPARE(QuickLaunchFolder(), m_home->file(QStringLiteral("data/applications/")));
    QCOMPARE(CommonStartupFolder(), m_home->file(QStringLiteral(".config/autostart/")));
    QCOMPARE(MachineAutostartFolder(), m_home->file(QStringLiteral("etcxdg/autostart/")));
    QVERIFY(CommonDesktopFolder().endsWith(QLatin1Char('/')));
    QCOMPARE(ShortcutFileName(), QStringLiteral("墨云.desktop"));
    qputenv("XDG_CONFIG_DIRS", "");
    QCOMPARE(MachineAutostartFolder(), QStringLiteral("/etc/xdg/autostart/"));
}

void TestShell::shortcutNeedsTheDesktopExtension()
{
    QString error;
    const QString file = m_home->file(QStringLiteral("墨云.lnk"));
    QVERIFY(!CreateShortcut(QStringLiteral("/opt/moyun/bin/moyun"), QString(), file, QStringLiteral("墨云"), &error));
    QCOMPARE(error, QStringLiteral("快捷方式的扩展名必须是'DESKTOP'!"));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(CreateShortcut(QStringLiteral("/opt/moyun/bin/moyun"), QString(),
                           m_home->file(QStringLiteral("a/墨云.DESKTOP")), QStringLiteral("墨云"), &error));
}

void TestShell::shortcutEntry_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("plain") << "/opt/moyun/bin/moyun";
    QTest::newRow("spaces and Chinese") << "/home/user/我的 程序/moyun";
    QTest::newRow("signs the entry quotes") << "/tmp/a\"b$c`d\\e%f/moyun";
}

void TestShell::shortcutEntry()
{
    QFETCH(QString, target);
    const QString file = CommonStartupFolder() + ShortcutFileName();
    QString error;
    QVERIFY2(CreateShortcut(target, QString(), file, QStringLiteral("墨云"), &error), qPrintable(error));
    QFile entry(file);
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    QVERIFY(text.contains(QLatin1String("\nType=Application\n")));
    QVERIFY(text.contains(QStringLiteral("\nName=墨云\n")));
    QVERIFY(text.contains(QStringLiteral("\nComment=墨云\n")));
    QVERIFY(text.contains(QLatin1String("\nPath=") +
                          QFileInfo(target).absolutePath().replace(QLatin1String("\\"), QLatin1String("\\\\")) +
                          QLatin1Char('\n')));
    QCOMPARE(DesktopEntryExec(file), target);
    QVERIFY(QFileInfo(file).permissions() & QFileDevice::ExeOwner);
    // Written again: replaced, not appended.
    QVERIFY(CreateShortcut(target, QStringLiteral("--tray"), file, QStringLiteral("墨云"), &error));
    QCOMPARE(DesktopEntryExec(file), target + QStringLiteral(" --tray"));
}

void TestShell::autoRun()
{
    const QString shortcut = CommonStartupFolder() + ShortcutFileName();
    QVERIFY(!IsAutoRunSet(shortcut));
    QVERIFY(CreateShortcut(QStringLiteral("/somewhere/else"), QString(), shortcut, QStringLiteral("墨云")));
    QVERIFY(IsAutoRunSet(shortcut)); // the shortcut alone is enough
    QVERIFY(QFile::remove(shortcut));

    // The machine-wide entry counts only when it starts this very program.
    const QString machine = MachineAutostartFolder() + ShortcutFileName();
    QVERIFY(CreateShortcut(QStringLiteral("/somewhere/else"), QString(), machine, QStringLiteral("墨云")));
    QVERIFY(!IsAutoRunSet(shortcut));
    QVERIFY(CreateShortcut(QCoreApplication::applicationFilePath(), QString(), machine, QStringLiteral("墨云")));
    QVERIFY(IsAutoRunSet(shortcut));
    QVERIFY(
        CreateShortcut(QCoreApplication::applicationFilePath(), QStringLiteral("-x"), machine, QStringLiteral("墨云")));
    QVERIFY(!IsAutoRunSet(shortcut));
}

void TestShell::runAndWait()
{
    QCOMPARE(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.2; exit 3")}), 3);
    QCOMPARE(RunAndWait(QStringLiteral("/bin/true")), 0);
    QCOMPARE(RunAndWait(m_home->file(QStringLiteral("no-such-program"))), -1);
    QCOMPARE(RunAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}), -1);
}

void TestShell::runCommandAndWait()
{
    QCOMPARE(RunCommandAndWait(QStringLiteral("/bin/sh -c \"exit 4\"")), 4);
    QCOMPARE(RunCommandAndWait(QStringLiteral("\"") + m_home->file(QStringLiteral("no such")) + QStringLiteral("\"")),
             0);
    QCOMPARE(RunCommandAndWait(QString()), 0);
}

void TestShell::resolveHostAddress()
{
    QString address;
    QVERIFY(ResolveHostAddress(QStringLiteral("localhost"), address));
    QCOMPARE(address, QStringLiteral("127.0.0.1"));
    QVERIFY(ResolveHostAddress(QStringLiteral("10.1.2.3"), address));
    QCOMPARE(address, QStringLiteral("10.1.2.3"));
    address.clear();
    QVERIFY(!ResolveHostAddress(QStringLiteral("  "), address));
    QVERIFY(!ResolveHostAddress(QStringLiteral("::1"), address)); // no IPv4 address
    QVERIFY(address.isEmpty());
}

QTEST_GUILESS_MAIN(TestShell)
#include "TestShell.moc"
