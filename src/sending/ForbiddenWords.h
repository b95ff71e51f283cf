#pragma once

#include <QString>
#include <QStringList>

// The forbidden-word list blackdict.txt in the program folder: one word per
// line; a text is refused when any line occurs in it (exact, case-sensitive).
// Without the file nothing is forbidden; an empty line forbids nothing.
class ForbiddenWords
{
public:
    // The file in the program folder.
    static QString defaultFile();
    // Reads the file (UTF-8 when the bytes are valid UTF-8, else GBK). A
    // missing or unreadable file gives an empty list.
    static ForbiddenWords load(const QString &path);
    static ForbiddenWords fromLines(const QStringList &lines);

    // The first line, in file order, that occurs in text; empty when none.
    QString firstIn(const QString &text) const;
    const QStringList &words() const { return m_words; }

private:
    QStringList m_words;
};
