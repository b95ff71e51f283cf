#include "app/LockPictures.h"

#include "platform/AppPath.h"

#include <QDir>

QStringList lockScreenPictures(const QString &folder)
{
    QStringList pictures;
    const QDir dir(folder);
    for (const char *pattern : {"*.bmp", "*.jpg"}) {
        const QFileInfoList files =
            dir.entryInfoList({QString::fromLatin1(pattern)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo &file : files)
            pictures << file.absoluteFilePath();
    }
    return pictures;
}

QString lockScreenPictureFolder()
{
    return AppFile(QStringLiteral("SysImages"));
}
