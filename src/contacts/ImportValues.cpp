/*
 * Turns the text of imported cells into dates, whole numbers and yes/no values, and trims raw
 * UTF-8 cells. Each converter trims its cell, accepts a narrow set of spellings and returns
 * nullopt for the rest, so the caller can tell an unreadable cell from a real value such as 0 or
 * false. The functions keep no state and can be called in any order.
 */
#include "contacts/ImportValues.h"

#include <cmath>
#include <limits>

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads 1 to maxDigits digits at *pos; -1 when there is none.
int readNumber(QStringView text, qsizetype *pos, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Stopping at maxDigits leaves further digits for the caller to reject. The callers ask for 4
    // at most, so the int cannot overflow.
    while (*pos < text.size() && digits < maxDigits && isDigit(text.at(*pos))) {
        value = value * 10 + (text.at(*pos).unicode() - '0');
        ++*pos;
        ++digits;
    }
    return digits == 0 ? -1 : value;
}

// What may follow a date: nothing, or a time of day ("08:30", "08:30:00.5").
bool isTimeOfDay(QStringView rest)
{
    if (rest.isEmpty())
        return true;
    if (rest.at(0) != QLatin1Char(' ') && rest.at(0) != QLatin1Char('T'))
        return false;
    const QStringView time = rest.mid(1).trimmed();
    if (time.isEmpty())
        return true;
    for (const QChar c : time)
        if (!isDigit(c) && c != QLatin1Char(':') && c != QLatin1Char('.'))
            return false;
    // Only the shape is checked, since the time is not used. "2024-01-05 08:30" passes, but
    // "2024-01-05 12" fails for want of a colon.
    return time.contains(QLatin1Char(':'));
}

// The length of the blank at the start (or the end) of UTF-8 bytes, 0 when
// there is none: ASCII white space, U+00A0 (C2 A0), U+3000 (E3 80 80).
qsizetype blankLength(QByteArrayView text, bool atEnd)
{
    if (text.isEmpty())
        return 0;
    const char edge = atEnd ? text.back() : text.front();
    if (edge == ' ' || (edge >= '\t' && edge <= '\r'))
        return 1;
    // The cast matters where char is signed: a byte such as 0xA0 would be negative and pass for
    // ASCII.
    if (uchar(edge) < 0x80)
        return 0;
    // The whole sequence is compared because its last byte, A0 or 80, can also end other
    // characters.
    for (const QByteArrayView blank : {QByteArrayView("\xC2\xA0"), QByteArrayView("\xE3\x80\x80")})
        if (atEnd ? text.endsWith(blank) : text.startsWith(blank))
            return blank.size();
    return 0;
}

} // namespace

std::optional<QDate> ImportDate(QStringView cell)
{
    const QStringView text = cell.trimmed();
    qsizetype pos = 0;
    const qsizetype yearStart = pos;
    const int year = readNumber(text, &pos, 4);
    // The year needs exactly four digits, so "24-1-5" is refused. "20240105" fails just below,
    // where a digit stands in place of the separator.
    if (year < 0 || pos - yearStart != 4 || pos >= text.size())
        return std::nullopt;
    const QChar first = text.at(pos++);
    const bool chinese = first == QChar(0x5E74); // 年
    if (!chinese && first != QLatin1Char('-') && first != QLatin1Char('/') && first != QLatin1Char('.'))
        return std::nullopt;
    const int month = readNumber(text, &pos, 2);
    if (month < 0 || pos >= text.size())
        return std::nullopt;
    const QChar second = text.at(pos++);
    // Separators must agree: "2024/1/5" and "2024年1月5日" pass, "2024-1/5" does not.
    if (second != (chinese ? QChar(0x6708) : first)) // 月, else the first separator again
        return std::nullopt;
    const int day = readNumber(text, &pos, 2);
    if (day < 0)
        return std::nullopt;
    if (chinese && pos < text.size() && text.at(pos) == QChar(0x65E5)) // 日
        ++pos;
    if (!isTimeOfDay(text.mid(pos)))
        return std::nullopt;
    // Month and day ranges are left to QDate, which refuses 2024-02-30.
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<int> ImportWholeNumber(QStringView cell)
{
    const QStringView text = cell.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Only digits, signs, a point and an exponent: toDouble() would also take "inf" and "nan".
    for (const QChar c : text)
        if (!isDigit(c) && c != QLatin1Char('+') && c != QLatin1Char('-') && c != QLatin1Char('.') &&
            c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Halves round away from zero: "2.5" gives 3 and "-2.5" gives -3. The range is tested on the
    // double because converting one outside int is undefined.
    const double rounded = std::round(value);
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(rounded);
}

std::optional<bool> ImportYesNo(QStringView cell)
{
    static const char16_t *const yes[] = {u"1", u"-1", u"是", u"Y", u"YES", u"TRUE", u"真", u"√", u"T"};
    static const char16_t *const no[] = {u"0", u"否", u"N", u"NO", u"FALSE", u"假", u"×", u"F"};
    const QStringView text = cell.trimmed();
    // The whole cell must equal a word, so "yes" matches while "1.0" and an empty cell give
    // nullopt.
    for (const char16_t *word : yes)
        if (text.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return true;
    for (const char16_t *word : no)
        if (text.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return false;
    return std::nullopt;
}

QByteArrayView TrimImportedUtf8(QByteArrayView cell)
{
    // Each pass removes one blank, so mixed runs of ASCII and wide spaces go too, and a cell of
    // blanks ends up empty. The result still points into the caller's bytes, which must outlive
    // it.
    while (const qsizetype n = blankLength(cell, false))
        cell = cell.sliced(n);
    while (const qsizetype n = blankLength(cell, true))
        cell.chop(n);
    return cell;
}
