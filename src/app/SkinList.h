#pragma once

#include <QList>
#include <QString>

#include <functional>

// The skins the user can choose: the built-in one first, then the files of
// the Skins folder. A skin is a Qt style sheet (".skn") or an INI file of
// palette colours (".ini").
struct SkinItem {
    QString description; // the file name, or "默认皮肤" for the built-in skin
    QString fileName;    // the file's name without its folder ("Charm.skn")
    QString path;        // where it is read from (a resource for the built-in skin)
};

class SkinList
{
public:
    static QString builtInFileName();    // "Charm.skn"
    static QString builtInDescription(); // "默认皮肤"
    static QString builtInPath();        // ":/skins/Charm.skn"

    SkinList(); // holds the built-in skin

    // Adds the skins of a folder: first its "*.ini" files, then its "*.skn"
    // files, each in name order, then its subfolders the same way, depth
    // first. The pump runs once per subfolder.
    void load(const QString &folder, const std::function<void()> &pump = {});

    const QList<SkinItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    const SkinItem &at(int index) const { return m_items.at(index); }
    // The first item with exactly this file name (case counts), or -1.
    int indexOfFileName(const QString &fileName) const;

private:
    void addFolder(const QString &folder, const std::function<void()> &pump);

    QList<SkinItem> m_items;
};
