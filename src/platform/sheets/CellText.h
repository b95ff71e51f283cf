#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How cell values become text, the same for every kind of file.
namespace CellText {

// A whole number as its digits ("13800138000"). Whole numbers of 16 or more
// digits, which a spreadsheet keeps only to 15 significant digits, are shown
// as a spreadsheet shows them with a "0" format: 15 significant digits and
// zeros, never with an exponent. Other numbers in the shortest form that
// reads back as the same double ("0.1", "3.14159").
QString fromNumber(double value);

// The text of a number as a workbook stores it ("13800138000", "1.5E+3").
// Digits alone are kept exactly as written (an 18-digit ID written by a
// program keeps all its digits); anything else goes through fromNumber.
// Not a number: the text unchanged.
QString fromStoredNumber(QStringView stored);
QString fromStoredNumber(QByteArrayView stored); // the same, from the part's ASCII bytes
// The fast path of the above: digits, or a plain decimal of at most 15
// significant digits, written to *out; false for anything else.
bool plainStoredNumber(QByteArrayView stored, QByteArray *out);

enum class DateStyle { Date, Time };
// A spreadsheet date serial number as "yyyy-MM-dd", with " hh:mm:ss" when it
// has a time of day; Time style and a serial below 1 give "hh:mm:ss" alone.
// Outside the years 1900..9999 the number is shown as a number.
QString fromSerialDate(double serial, bool date1904, DateStyle style);

// True when a number format shows a date or time: the built-in ids 14-22,
// 27-36, 45-47 and 50-58 (the CJK date formats), or a format code with
// y, m, d, h or s outside quoted text, [brackets] and escapes. *timeOnly is
// set when it shows a time of day but no date.
bool isDateFormat(int formatId, QStringView formatCode, bool *timeOnly);

// "TRUE" / "FALSE", as a spreadsheet shows them.
QString fromBool(bool value);

} // namespace CellText
