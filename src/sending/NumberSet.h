#pragma once

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringView>

#include <unordered_set>

// A set of number texts, sized for a million entries: a text of up to 15
// digits is kept as one 64-bit key (its value and its length, so "0371" and
// "371" differ); anything else as text.
class NumberSet
{
public:
    void reserve(qsizetype count);
    void clear();
    qsizetype size() const { return qsizetype(m_keys.size()) + m_other.size(); }

    // True when the text was not in the set yet.
    bool insert(QStringView text);
    // The same for UTF-8 bytes as the database hands them out, without
    // making a text of a number first.
    bool insertUtf8(QByteArrayView text);
    bool contains(QStringView text) const;

private:
    static bool keyOf(QStringView text, quint64 *key);

    std::unordered_set<quint64> m_keys;
    QSet<QString> m_other;
};
