#include "app/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

namespace {

QString withSlash(const QString &folder)
{
    if (folder.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString homeBased(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return withSlash(value);
    return withSlash(QDir::homePath() + fallback);
}

// Quoting of an argument in a desktop entry's Exec key.
QString quoteExec(const QString &text)
{
    QString quoted;
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A value of a desktop entry: newlines and backslashes escaped.
QString entryValue(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

} // namespace

QString QuickLaunchFolder()
{
    return homeBased("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("applications/");
}

QString CommonDesktopFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString CommonStartupFolder()
{
    return homeBased("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("autostart/");
}

QString MachineAutostartFolder()
{
    const QStringList dirs = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : dirs)
        if (QDir::isAbsolutePath(dir))
            return withSlash(dir) + QStringLiteral("autostart/");
    return QStringLiteral("/etc/xdg/autostart/");
}

QString ShortcutFileName()
{
    return QStringLiteral("墨云.desktop");
}

QString DesktopEntryExec(const QString &entryFile)
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry || !line.startsWith(QLatin1String("Exec")))
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || line.left(equals).trimmed() != QLatin1String("Exec"))
            continue;
        const QString value = line.mid(equals + 1).trimmed();
        if (!value.startsWith(QLatin1Char('"')))
            return QString(value).replace(QLatin1String("%%"), QLatin1String("%"));
        // A quoted program; anything after the closing quote are arguments.
        QString program;
        int i = 1;
        for (; i < value.size() && value.at(i) != QLatin1Char('"'); ++i) {
            if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size())
                ++i;
            program += value.at(i);
        }
        program.replace(QLatin1String("%%"), QLatin1String("%"));
        if (i + 1 < value.size())
            return program + value.mid(i + 1); // the arguments make it another command
        return program;
    }
    return QString();
}

bool IsAutoRunSet(const QString &shortcutFile)
{
    if (!shortcutFile.isEmpty() && QFileInfo::exists(shortcutFile))
        return true;
    const QString entry = MachineAutostartFolder() + ShortcutFileName();
    const QString running = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    return !running.isEmpty() && DesktopEntryExec(entry) == running;
}

bool CreateShortcut(const QString &target, const QString &arguments, const QString &shortcutFile,
                    const QString &description, QString *error)
{
    if (!shortcutFile.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive)) {
        if (error)
            *error = QStringLiteral("快捷方式的扩展名必须是'DESKTOP'!");
        return false;
    }
    const QFileInfo info(shortcutFile);
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder ") + info.absolutePath();
        return false;
    }
    QString exec = quoteExec(target);
    if (!arguments.trimmed().isEmpty())
        exec += QLatin1Char(' ') + arguments.trimmed();
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=") +
                         entryValue(info.completeBaseName()) + QStringLiteral("\nComment=") + entryValue(description) +
                         QStringLiteral("\nExec=") + exec + QStringLiteral("\nPath=") +
                         entryValue(QFileInfo(target).absolutePath()) + QStringLiteral("\nTerminal=false\n");
    QSaveFile file(shortcutFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Desktops start only entries their owner marked as trusted programs.
    QFile::setPermissions(shortcutFile,
                          QFile::permissions(shortcutFile) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
}

int RunAndWait(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    bool quitting = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    if (QCoreApplication::instance())
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &loop, [&] {
            quitting = true;
            loop.quit();
        });
    process.start();
    if (!process.waitForStarted(-1))
        return -1;
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (quitting && process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
        return -1;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

int RunCommandAndWait(const QString &commandLine, int showMode)
{
    Q_UNUSED(showMode);
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty())
        return 0;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString program = parts.takeFirst();
    process.start(program, parts);
    if (!process.waitForStarted(-1))
        return 0;
    process.waitForFinished(-1);
    return process.exitCode();
}

bool ResolveHostAddress(const QString &host, QString &address, int timeoutMs)
{
    const QString name = host.trimmed();
    if (name.isEmpty())
        return false;
    QHostInfo info;
    QHostAddress literal;
    if (literal.setAddress(name)) {
        info.setAddresses({literal});
    } else {
        // A resolver that does not answer must not hold the start-up for long.
        QEventLoop loop;
        bool done = false;
        const int id = QHostInfo::lookupHost(name, &loop, [&](const QHostInfo &result) {
            info = result;
            done = true;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) {
            QHostInfo::abortHostLookup(id);
            return false;
        }
        if (info.error() != QHostInfo::NoError)
            return false;
    }
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress &candidate : addresses) {
        bool ok = false;
        const quint32 ip = candidate.toIPv4Address(&ok);
        if (!ok)
            continue;
        address = QStringLiteral("%1.%2.%3.%4")
                      .arg((ip >> 24) & 0xff)
                      .arg((ip >> 16) & 0xff)
                      .arg((ip >> 8) & 0xff)
                      .arg(ip & 0xff);
        return true;
    }
    return false;
}
