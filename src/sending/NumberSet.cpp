/*
 * Stores number texts in two sets: texts of 1 to 15 digits as packed integers, anything else as
 * QString. keyOf decides which set a text belongs to, and insert and contains both rely on it to
 * look in the same place.
 */
#include "sending/NumberSet.h"

// Fifteen digits stay below 2^50, so the value cannot reach the length in bits 56 and up. "0371"
// packs as length 4, value 371.
bool NumberSet::keyOf(QStringView text, quint64 *key)
{
    const qsizetype length = text.size();
    if (length < 1 || length > 15)
        return false;
    quint64 value = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < u'0' || u > u'9')
            return false;
        value = value * 10 + (u - u'0');
    }
    *key = (quint64(length) << 56) | value;
    return true;
}

void NumberSet::reserve(qsizetype count)
{
    m_keys.reserve(size_t(count));
}

void NumberSet::clear()
{
    m_keys.clear();
    m_other.clear();
}

bool NumberSet::insert(QStringView text)
{
    quint64 key = 0;
    if (keyOf(text, &key))
        return m_keys.insert(key).second;
    const QString copy = text.toString();
    if (m_other.contains(copy))
        return false;
    m_other.insert(copy);
    return true;
}

bool NumberSet::insertUtf8(QByteArrayView text)
{
    const qsizetype length = text.size();
    if (length >= 1 && length <= 15) {
        // Must build the same key as keyOf, or contains would miss numbers inserted here.
        quint64 value = 0;
        qsizetype at = 0;
        for (; at < length && text[at] >= '0' && text[at] <= '9'; ++at)
            value = value * 10 + quint64(text[at] - '0');
        if (at == length)
            return m_keys.insert((quint64(length) << 56) | value).second;
    }
    return insert(QString::fromUtf8(text));
}

bool NumberSet::contains(QStringView text) const
{
    quint64 key = 0;
    if (keyOf(text, &key))
        return m_keys.count(key) != 0;
    return m_other.contains(text.toString());
}
