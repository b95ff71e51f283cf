#include "app/SkinList.h"

#include <QDir>
#include <QFileInfo>

QString SkinList::builtInFileName()
{
    return QStringLiteral("Charm.skn");
}

QString SkinList::builtInDescription()
{
    return QStringLiteral("默认皮肤");
}

QString SkinList::builtInPath()
{
    return QStringLiteral(":/skins/Charm.skn");
}

SkinList::SkinList()
{
    m_items.append({builtInDescription(), builtInFileName(), builtInPath()});
}

void SkinList::load(const QString &folder, const std::function<void()> &pump)
{
    if (QFileInfo(folder).isDir())
        addFolder(folder, pump);
}

void SkinList::addFolder(const QString &folder, const std::function<void()> &pump)
{
    const QDir dir(folder);
    for (const char *pattern : {"*.ini", "*.skn"}) {
        const QFileInfoList files =
            dir.entryInfoList({QString::fromLatin1(pattern)}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo &file : files)
            m_items.append({file.fileName(), file.fileName(), file.absoluteFilePath()});
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders) {
        if (pump)
            pump();
        addFolder(sub.absoluteFilePath(), pump);
    }
}

int SkinList::indexOfFileName(const QString &fileName) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items.at(i).fileName == fileName)
            return i;
    return -1;
}
