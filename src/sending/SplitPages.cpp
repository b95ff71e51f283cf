#include "sending/SplitPages.h"

#include <algorithm>

namespace {

bool startsPair(QStringView text, qsizetype at)
{
    return at + 1 < text.size() && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate();
}

// The position count characters after at (or the end of the text).
qsizetype advance(QStringView text, qsizetype at, qsizetype count)
{
    for (; count > 0 && at < text.size(); --count)
        at += startsPair(text, at) ? 2 : 1;
    return at;
}

} // namespace

qsizetype CharacterCount(QStringView text)
{
    qsizetype count = 0;
    for (qsizetype at = 0; at < text.size(); at = advance(text, at, 1))
        ++count;
    return count;
}

QString PagePrefix(const QString &pattern, int page)
{
    QString prefix = pattern;
    return prefix.replace(QLatin1Char('N'), QString::number(page));
}

QStringList SplitPages(const QString &text, int length, const QString &pattern, bool numbering)
{
    QStringList pages;
    qsizetype at = 0;
    for (int page = 1; at < text.size(); ++page) {
        const QString prefix = numbering ? PagePrefix(pattern, page) : QString();
        const qsizetype room = std::max<qsizetype>(1, length - CharacterCount(prefix));
        const qsizetype end = advance(text, at, room);
        pages.append(prefix + text.mid(at, end - at));
        at = end;
    }
    return pages;
}
