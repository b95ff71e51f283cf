#include "app/ClientVersion.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>

QString ReadClientVersion(const QString &file)
{
    const QFileInfo info(file);
    if (info.exists()) {
        // The INI reader gives defaults for a file it cannot open; tell an
        // unreadable file apart so that the caption says so.
        QFile probe(file);
        if (info.isDir() || !probe.open(QIODevice::ReadOnly))
            return QString::fromLatin1(ClientVersionFile::Unreadable);
    }
    const QString version =
        ReadIniString(file, QStringLiteral("SysOption"), QStringLiteral("version"), QString()).trimmed();
    return version.isEmpty() ? QString::fromLatin1(ClientVersionFile::Unknown) : version;
}

QString MainWindowCaption(const QString &clientVersion)
{
    return QStringLiteral("墨云 ") + clientVersion;
}
