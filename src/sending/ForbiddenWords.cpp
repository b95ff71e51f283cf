#include "sending/ForbiddenWords.h"

#include "platform/AppPath.h"
#include "platform/TextCodec.h"

#include <QFile>

QString ForbiddenWords::defaultFile()
{
    return AppFile(QStringLiteral("blackdict.txt"));
}

ForbiddenWords ForbiddenWords::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = TextCodec::decodeUtf8OrGbk(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return fromLines(lines);
}

ForbiddenWords ForbiddenWords::fromLines(const QStringList &lines)
{
    ForbiddenWords words;
    for (const QString &line : lines)
        if (!line.isEmpty())
            words.m_words.append(line);
    return words;
}

QString ForbiddenWords::firstIn(const QString &text) const
{
    for (const QString &word : m_words)
        if (text.contains(word))
            return word;
    return {};
}
