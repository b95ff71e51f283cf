#pragma once

#include "sending/NumberPlan.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Classification of recipient numbers. Neither function trims: callers pass
// trimmed text, and a text with a space is never a number.

// 11 digits forming a mobile number of the plan of the run: under the current
// plan a mobile number of region CN (libphonenumber), under the plan of 2010
// one whose first three digits are one of MobilePrefixes().
bool IsMobileNumber(const QString &text);
bool IsMobileNumber(QStringView text, NumberPlan plan);
// 11 or 12 digits whose first three (the start of the area code) are one of
// the PHS prefixes.
bool IsPhsNumber(const QString &text);

// A number as a user types or pastes it: trimmed, and when it is digits
// broken up by blanks (full-width ones too) or hyphens, as address books
// write numbers ("138 0013 8002", "138-0013-8002"), with those taken out. A
// leading "+" stays. Any other text comes back only trimmed, so whatever was
// no number stays none.
QString EnteredNumber(const QString &text);

// The prefix lists in the program's order (the mobile list is the plan of 2010).
const QStringList &MobilePrefixes();
const QStringList &PhsPrefixes();

// The text form of a number list: entries joined by ",".
QString JoinNumbers(const QStringList &numbers);
// Splits a comma-joined list: entries trimmed, empty ones and repeats dropped,
// first occurrence kept.
QStringList SplitNumbers(const QString &text);

// Collects numbers into the mobile list and the PHS list without repeats, in
// the order they arrive; anything that is neither kind is dropped. Every
// path that turns contacts into recipients (the picker, the grid's 发送短信,
// the reminders) gathers with it, so a contact stored as "138-0013-8002"
// becomes 13800138002 there.
class NumberGatherer
{
public:
    enum Kind { Dropped, Mobile, Phs, Repeated };

    // Files the value as EnteredNumber reads it; returns where it went.
    Kind add(const QString &value);

    const QStringList &mobiles() const { return m_mobiles; }
    const QStringList &phones() const { return m_phones; }
    bool isEmpty() const { return m_mobiles.isEmpty() && m_phones.isEmpty(); }

private:
    QStringList m_mobiles;
    QStringList m_phones;
    QSet<QString> m_seenMobiles;
    QSet<QString> m_seenPhones;
};
