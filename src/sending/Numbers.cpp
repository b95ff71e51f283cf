/*
 * Decides which texts are mobile or PHS numbers and turns typed or pasted text into bare numbers
 * and lists. The prefix texts have two uses: hasPrefix searches them directly, and entries splits
 * them into the lists handed out. NumberGatherer::add joins the steps: it cleans a value with
 * EnteredNumber, classifies it and files it under its kind.
 */
#include "sending/Numbers.h"

#include <algorithm>

namespace {

// Each list as one text with every entry between dashes, so a prefix matches
// only a whole entry.
const QString &mobileText()
{
    static const QString text =
        QStringLiteral("-135-136-137-138-158-159-150-151-152-157-188-187-139-147-182-134-130-131-"
                       "132-155-156-185-186-133-153-189-180-");
    return text;
}

const QString &phsText()
{
    static const QString text =
        QStringLiteral("-010-031-033-037-039-045-046-043-044-024-041-042-047-048-053-054-063-034-035-022-");
    return text;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isDigit);
}

// Blanks and the hyphens and dashes address books and word processors put
// between groups of digits.
bool isDigitSeparator(QChar c)
{
    switch (c.unicode()) {
    case u'-':
    case 0x2010: // hyphen
    case 0x2011: // non-breaking hyphen
    case 0x2012: // figure dash
    case 0x2013: // en dash
    case 0x2212: // minus sign
    case 0xFF0D: // full-width hyphen-minus
        return true;
    default:
        return c.isSpace();
    }
}

// "13800138002" is looked up as "-138-". Callers check length and digits first, so the three
// characters are digits and cannot match across a dash.
bool hasPrefix(const QString &list, QStringView text)
{
    const QString entry = QLatin1Char('-') + text.left(3).toString() + QLatin1Char('-');
    return list.contains(entry);
}

QStringList entries(const QString &list)
{
    return list.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

} // namespace

bool IsMobileNumber(const QString &text)
{
    return IsMobileNumber(text, ActiveNumberPlan());
}

bool IsMobileNumber(QStringView text, NumberPlan plan)
{
    if (plan == NumberPlan::Current)
        return IsCurrentPlanMobile(text);
    return text.size() == 11 && allDigits(text) && hasPrefix(mobileText(), text);
}

// "037112345678" has 12 digits and starts with the listed 037. The leading zero is required:
// "37112345678" is refused, since 371 is no entry.
bool IsPhsNumber(const QString &text)
{
    return (text.size() == 11 || text.size() == 12) && allDigits(text) && hasPrefix(phsText(), text);
}

// "+86 138 0013 8002" becomes "+8613800138002". The text is given back whole or cleaned whole, so
// a stray letter in the middle leaves the separators in place too.
QString EnteredNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (std::none_of(trimmed.cbegin(), trimmed.cend(), isDigitSeparator))
        return trimmed;
    QString number;
    number.reserve(trimmed.size());
    bool separated = false; // a separator since the last digit
    for (qsizetype at = 0; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        if (isDigit(c)) {
            number += c;
            separated = false;
        } else if (c == QLatin1Char('+') && at == 0) {
            number += c;
        } else if (isDigitSeparator(c) && !number.isEmpty() && isDigit(number.back())) {
            // Reached when the last kept character is a digit, so "-138" and "+ 86" come back
            // unchanged, while the double hyphen in "138--0013" is taken as one break.
            separated = true;
        } else {
            return trimmed; // not a number written in groups
        }
    }
    return separated ? trimmed : number; // a trailing separator: not in groups either
}

const QStringList &MobilePrefixes()
{
    static const QStringList list = entries(mobileText());
    return list;
}

const QStringList &PhsPrefixes()
{
    static const QStringList list = entries(phsText());
    return list;
}

QString JoinNumbers(const QStringList &numbers)
{
    return numbers.join(QLatin1Char(','));
}

QStringList SplitNumbers(const QString &text)
{
    QStringList result;
    QSet<QString> seen;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        // Entries are compared as trimmed text and not checked for being numbers: "a, b,,a" gives
        // "a" and "b".
        const QString number = part.trimmed();
        if (number.isEmpty() || seen.contains(number))
            continue;
        seen.insert(number);
        result.append(number);
    }
    return result;
}

NumberGatherer::Kind NumberGatherer::add(const QString &value)
{
    const QString number = EnteredNumber(value);
    if (IsMobileNumber(number)) {
        // The cleaned form is compared, so "138-0013-8002" after "13800138002" is Repeated. The
        // set answers this without walking the list, which keeps the order of arrival.
        if (m_seenMobiles.contains(number))
            return Repeated;
        m_seenMobiles.insert(number);
        m_mobiles.append(number);
        return Mobile;
    }
    if (IsPhsNumber(number)) {
        if (m_seenPhones.contains(number))
            return Repeated;
        m_seenPhones.insert(number);
        m_phones.append(number);
        return Phs;
    }
    return Dropped;
}
