#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

bool MakeFilePrivate(const QString &file)
{
    return ::chmod(QFile::encodeName(file).constData(), S_IRUSR | S_IWUSR) == 0;
}

bool MakePrivateFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (!QFileInfo(path).isDir()) {
        // Parents first, each created 0700 (mkdir's mode, narrowed by the umask only).
        const QString parent = QFileInfo(path).path();
        if (parent != path && !QFileInfo(parent).isDir() && !MakePrivateFolder(parent))
            return false;
        if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return ::chmod(QFile::encodeName(path).constData(), S_IRWXU) == 0;
}
