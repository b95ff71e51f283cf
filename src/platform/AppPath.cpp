#include "platform/AppPath.h"

#include "platform/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Copies what an install ships (database, help, skins) into a new data
// folder, never replacing a file the user already has.
void seedFrom(const QString &shipped, const QString &target)
{
    QDirIterator it(shipped, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(shipped).relativeFilePath(source);
        const QString destination = target + relative;
        if (QFileInfo::exists(destination))
            continue;
        MakePrivateFolder(QFileInfo(destination).absolutePath());
        if (QFile::copy(source, destination))
            MakeFilePrivate(destination);
    }
}

QString userDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = withSlash(base) + QStringLiteral("MoYun/");
    // The user's own folder: kept for the user alone, also when an older
    // version made it readable to all.
    MakePrivateFolder(folder);
    if (!QFileInfo::exists(folder + QStringLiteral("MoYun.mdb")))
        seedFrom(QDir::cleanPath(ExecutableFolder() + QStringLiteral("../share/moyun")), folder);
    return folder;
}

// A portable program folder holds its database beside the executable and can
// be written. An installed program (bin/ beside share/moyun) has no database
// in bin/, also when its owner could write there (root, a prefix in $HOME):
// it keeps its files in the user's data folder.
QString computeAppPath()
{
    const QString executableFolder = ExecutableFolder();
    if (QFileInfo::exists(executableFolder + QStringLiteral("MoYun.mdb")) && QFileInfo(executableFolder).isWritable())
        return executableFolder;
    return userDataFolder();
}

} // namespace

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return withSlash(QCoreApplication::applicationDirPath());
    return withSlash(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2));
}

QString AppPath()
{
    const QString home = qEnvironmentVariable("MOYUN_HOME");
    if (!home.isEmpty())
        return withSlash(QDir(home).absolutePath());
    static const QString path = computeAppPath();
    return path;
}

QString AppFile(const QString &name)
{
    return AppPath() + name;
}
