#pragma once

#include <QDate>
#include <QString>

// What the contact editor reads from a mainland national ID number as soon
// as one is typed: the birthday and the sex. 15-character numbers (before
// 1999) carry a two-digit year of the 1900s and end with the sex digit;
// 18-character numbers carry the full year, the sex digit 17th and a check
// character (a digit or X) last.

struct NationalIdFacts {
    // False when the text is left alone: empty, with a blank, neither 15 nor
    // 18 characters, or a non-digit before the last character.
    bool applies = false;
    // 1 "男" (odd sex digit), 2 "女" (even); 0 leaves the sex as it is (a
    // 15-character number whose last character is not a digit).
    int sexIndex = 0;
    // The birthday as yyyy-MM-dd text, as it goes into the birthday box.
    QString birthdayText;
    // Invalid when the number holds no real date (month 13, 30 February):
    // the editor then says kNationalIdFormatError and empties the box.
    QDate birthday;
};

inline const QString kNationalIdFormatError = QStringLiteral("身份证格式错误！");

// The facts of a number; the text is trimmed first.
NationalIdFacts ReadNationalId(const QString &text);

// The check character of the first 17 digits of an 18-character number
// (ISO 7064 MOD 11-2): '0'-'9' or 'X'; a null QChar when the 17 characters
// are not all digits.
QChar NationalIdCheckChar(QStringView first17);

// True for an 18-character number of 17 digits whose last character is not
// the check character they give (a lower-case x counts as X). Old records
// hold such numbers, so the editor warns and still lets the user save.
bool HasWrongCheckChar(const QString &text, QChar *expected = nullptr);
