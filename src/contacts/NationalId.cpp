#include "contacts/NationalId.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

} // namespace

NationalIdFacts ReadNationalId(const QString &text)
{
    NationalIdFacts facts;
    const QString id = text.trimmed();
    const qsizetype length = id.size();
    if (length != 15 && length != 18)
        return facts;
    // The check character (last) is not examined; a blank or a letter
    // anywhere before it leaves the boxes alone.
    if (!allDigits(QStringView(id).first(length - 1)))
        return facts;
    facts.applies = true;

    const QChar sexDigit = length == 15 ? id.at(14) : id.at(16);
    if (isAsciiDigit(sexDigit))
        facts.sexIndex = (sexDigit.digitValue() % 2 == 1) ? 1 : 2;

    const QString year = length == 15 ? QStringLiteral("19") + id.mid(6, 2) : id.mid(6, 4);
    const qsizetype monthAt = length == 15 ? 8 : 10;
    facts.birthdayText = year + QLatin1Char('-') + id.mid(monthAt, 2) + QLatin1Char('-') + id.mid(monthAt + 2, 2);
    facts.birthday = QDate::fromString(facts.birthdayText, Qt::ISODate);
    return facts;
}

QChar NationalIdCheckChar(QStringView first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    if (first17.size() != 17 || !allDigits(first17))
        return QChar();
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += first17.at(i).digitValue() * weights[i];
    return QLatin1Char(checks[sum % 11]);
}

bool HasWrongCheckChar(const QString &text, QChar *expected)
{
    const QString id = text.trimmed();
    if (id.size() != 18)
        return false;
    const QChar check = NationalIdCheckChar(QStringView(id).first(17));
    if (check.isNull())
        return false;
    if (expected)
        *expected = check;
    return id.at(17).toUpper() != check;
}
