#include "sending/SplitPages.h"

#include <algorithm>

QString PagePrefix(const QString &pattern, int page)
{
    QString prefix = pattern;
    return prefix.replace(QLatin1Char('N'), QString::number(page));
}

QStringList SplitPages(const QString &text, int length, const QString &pattern, bool numbering)
{
    QStringList pages;
    qsizetype at = 0;
    const qsizetype total = text.size();
    for (int page = 1; at < total; ++page) {
        const QString prefix = numbering ? PagePrefix(pattern, page) : QString();
        const qsizetype room = std::max<qsizetype>(1, length - prefix.size());
        const qsizetype take = std::min(room, total - at);
        pages.append(prefix + text.mid(at, take));
        at += take;
    }
    return pages;
}
