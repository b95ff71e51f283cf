#include "platform/sheets/CellText.h"

#include <QDate>
#include <QTime>

#include <cmath>
#include <cstdio>

namespace CellText {

namespace {

// Digits and decimal exponent of `value` rounded to `significant` digits
// (0: the shortest form that reads back the same).
void decompose(double value, int significant, QString *digits, int *exponent)
{
    const QString text = significant == 0 ? QString::number(value, 'e', QLocale::FloatingPointShortest)
                                          : QString::number(value, 'e', significant - 1);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    mantissa.remove(QLatin1Char('-'));
    mantissa.remove(QLatin1Char('.'));
    while (mantissa.size() > 1 && mantissa.endsWith(QLatin1Char('0')))
        mantissa.chop(1);
    *digits = mantissa;
    *exponent = text.mid(e + 1).toInt();
}

// Places the decimal point: digits d1d2d3... times 10^(exponent - count + 1).
QString positional(bool negative, const QString &digits, int exponent)
{
    QString text;
    if (negative)
        text += QLatin1Char('-');
    const int count = int(digits.size());
    if (exponent < 0) {
        text += QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (exponent + 1 >= count) {
        text += digits + QString(exponent + 1 - count, QLatin1Char('0'));
    } else {
        text += digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return text;
}

// "hh:mm:ss" of a second of the day.
QString clockText(int second)
{
    const char text[8] = {char('0' + second / 36000),   char('0' + second / 3600 % 10), ':',
                          char('0' + second / 600 % 6), char('0' + second / 60 % 10),   ':',
                          char('0' + second % 60 / 10), char('0' + second % 10)};
    return QString::fromLatin1(text, 8);
}

} // namespace

QString fromNumber(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    if (magnitude < 1e15 && std::floor(magnitude) == magnitude)
        return QString::number(static_cast<qlonglong>(value));
    QString digits;
    int exponent = 0;
    if (std::floor(magnitude) == magnitude) {
        decompose(magnitude, 15, &digits, &exponent);
        if (exponent < 21)
            return positional(negative, digits, exponent);
    } else {
        decompose(magnitude, 0, &digits, &exponent);
        if (exponent >= -7 && exponent < 21)
            return positional(negative, digits, exponent);
    }
    QString text = QString::number(value, 'E', QLocale::FloatingPointShortest);
    return text;
}

namespace {

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal ("-12.50") of at most 15 significant digits is already its
// own shortest exact form once leading and trailing zeros are dropped: no
// other decimal that short reads as the same double. Digits alone are kept
// whatever their length. Empty when the text is neither.
bool plainNumber(QByteArrayView text, QByteArray *out)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == '-';
    if (negative || (!text.isEmpty() && text[0] == '+'))
        ++i;
    const qsizetype intBegin = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    const qsizetype intEnd = i;
    qsizetype fracBegin = i;
    qsizetype fracEnd = i;
    if (i < text.size() && text[i] == '.') {
        fracBegin = ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        fracEnd = i;
    }
    if (i != text.size() || (intEnd == intBegin && fracEnd == fracBegin))
        return false;
    qsizetype firstInt = intBegin;
    while (firstInt < intEnd && text[firstInt] == '0')
        ++firstInt;
    while (fracEnd > fracBegin && text[fracEnd - 1] == '0')
        --fracEnd;
    qsizetype firstFrac = fracBegin;
    if (firstInt == intEnd)
        while (firstFrac < fracEnd && text[firstFrac] == '0')
            ++firstFrac;
    out->truncate(0);
    if (firstInt == intEnd && firstFrac == fracEnd) {
        out->append('0');
        return true;
    }
    if (fracEnd > fracBegin && (intEnd - firstInt) + (fracEnd - firstFrac) > 15)
        return false;
    if (negative)
        out->append('-');
    if (firstInt == intEnd)
        out->append('0');
    else
        out->append(text.data() + firstInt, intEnd - firstInt);
    if (fracEnd > fracBegin) {
        out->append('.');
        out->append(text.data() + fracBegin, fracEnd - fracBegin);
    }
    return true;
}

} // namespace

bool plainStoredNumber(QByteArrayView stored, QByteArray *out)
{
    return plainNumber(stored.trimmed(), out);
}

QString fromStoredNumber(QByteArrayView stored)
{
    const QByteArrayView text = stored.trimmed();
    QByteArray plain;
    if (plainNumber(text, &plain))
        return QString::fromLatin1(plain);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return QString::fromUtf8(stored);
    return fromNumber(value);
}

QString fromStoredNumber(QStringView stored)
{
    for (const QChar c : stored)
        if (c.unicode() > 0x7F)
            return stored.toString();
    return fromStoredNumber(QByteArrayView(stored.toLatin1()));
}

QString fromSerialDate(double serial, bool date1904, DateStyle style)
{
    // 2958466 is 10000-01-01 in the 1900 system; the test is made on the
    // rounded second, which may carry the last moment of 9999 over.
    const qint64 lastDay = 2958465 - (date1904 ? 1462 : 0);
    if (!(serial >= 0) || serial >= double(lastDay + 1))
        return fromNumber(serial);
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    if (days > lastDay)
        return fromNumber(serial);
    const int secondOfDay = int(seconds % 86400);
    if (style == DateStyle::Time && days == 0)
        return clockText(secondOfDay);
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else if (days == 0) {
        date = QDate(1899, 12, 31); // shown as "1900-01-00" by the spreadsheet
    } else if (days < 60) {
        date = QDate(1899, 12, 31).addDays(days);
    } else if (days == 60) {
        date = QDate(1900, 2, 28); // the spreadsheet's 1900-02-29, a day that never was
    } else {
        date = QDate(1899, 12, 30).addDays(days);
    }
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char text[20];
    const auto put = [&text](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    if (secondOfDay == 0)
        return QString::fromLatin1(text, 10);
    return QString::fromLatin1(text, 10) + QLatin1Char(' ') + clockText(secondOfDay);
}

bool isDateFormat(int formatId, QStringView code, bool *timeOnly)
{
    *timeOnly = false;
    if ((formatId >= 14 && formatId <= 17) || formatId == 22 || (formatId >= 27 && formatId <= 31) ||
        (formatId >= 34 && formatId <= 36) || (formatId >= 50 && formatId <= 58))
        return true;
    if ((formatId >= 18 && formatId <= 21) || formatId == 32 || formatId == 33 || (formatId >= 45 && formatId <= 47)) {
        *timeOnly = true;
        return true;
    }
    if (formatId < 164 && code.isEmpty())
        return false;
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            while (++i < code.size() && code[i] != QLatin1Char('"')) {
            }
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            const QStringView inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1);
            // [h], [mm], [ss]: elapsed time; [Red], [$-804], [>100]: no date.
            if (!inside.isEmpty() &&
                (inside[0].toLower() == QLatin1Char('h') || inside[0].toLower() == QLatin1Char('m') ||
                 inside[0].toLower() == QLatin1Char('s')) &&
                inside.size() <= 3)
                time = true;
            if (close < 0)
                break;
            i = close;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else {
            const QChar lower = c.toLower();
            if (lower == QLatin1Char('y') || lower == QLatin1Char('d'))
                date = true;
            else if (lower == QLatin1Char('m'))
                date = date || !time; // "m" after "h" is minutes
            else if (lower == QLatin1Char('h') || lower == QLatin1Char('s'))
                time = true;
            else if (lower == QLatin1Char('e') && i + 1 < code.size() &&
                     (code[i + 1] == QLatin1Char('+') || code[i + 1] == QLatin1Char('-')))
                return false; // scientific
        }
    }
    if (!date && !time)
        return false;
    *timeOnly = !date;
    return true;
}

QString fromBool(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace CellText
