#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QStringView>

#include <optional>

// How a cell of an imported file becomes the value of a contact column, by
// the column's kind, the way the database engine converted values on insert.
// Each returns nothing when the (non-empty) cell cannot be converted; the
// importer then stores the column's fallback and counts the cell.

// Dates as people type them or workbooks store them: 1990-03-07, 1990/3/7,
// 1990.3.7, 1990年3月7日 (a time of day after the date is ignored, as in a
// workbook's date-time cell "1990-03-07 08:30:00"). Four-digit years only: a
// two-digit year is ambiguous.
std::optional<QDate> ImportDate(QStringView cell);

// A whole number within the range of the custom number slots (32 bits);
// "12", "-3", "+5", a number with a fraction rounded ("12.5" -> 13), an
// exponent ("1.5E+3" -> 1500).
std::optional<int> ImportWholeNumber(QStringView cell);

// Yes/no: 1/0, -1 (the engine's true), 是/否, Y/N, YES/NO, TRUE/FALSE, 真/假,
// √/×, in any letter case.
std::optional<bool> ImportYesNo(QStringView cell);

// The cell trimmed of blanks on both ends (ASCII white space, the no-break
// space and the ideographic space), working on UTF-8 bytes: what the import
// looks at to tell an empty cell, and to classify and compare numbers (text
// itself is stored as the file has it).
QByteArrayView TrimImportedUtf8(QByteArrayView cell);
