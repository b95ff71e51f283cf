#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Database;

struct NumberImportResult {
    bool ok = false;
    QString error;          // why the import failed, naming the file
    QStringList mobiles;    // in file order, without repeats
    QStringList phones;     // with the leading 0 of their area code
    int notNumbers = 0;     // lines left out: neither kind of number (blank lines are not counted)
    int repeated = 0;       // lines left out: a number already read
    bool cancelled = false; // the progress callback said stop: nothing was imported
};

// What the window says after an import: "导入成功！", the numbers each list
// received, and the lines left out with why.
QString NumberImportReport(const NumberImportResult &result);

// Imports the first column of a text or CSV file (no header line) into the
// two recipient lists. One statement reads the column from the file through
// the database's text source, streaming its rows; the first occurrence of
// every value is kept, and two filters pick the numbers:
//  - mobile: IsMobileNumber, under the number plan of the run;
//  - PHS: 10 or 11 digits that do not start with 1, or that start with 10,
//    each taken with its area code's leading 0 added (files keep area-code
//    numbers without it).
// A value of digits is read as a number, the way the text driver types such
// a column, so one written with its leading zeros counts without them.
// Values are trimmed; blank lines are skipped; anything else is dropped. An
// empty file is an import of nothing.
NumberImportResult ImportNumberFile(Database &db, const QString &path);
// The same filters on one column of a worksheet (sheet empty: the first),
// named as the table declares it (the header text, or F1, F2, ...).
// progress gets how much of the file was read (0 to 1) every few hundred
// rows; returning false stops the import.
NumberImportResult ImportSheetNumbers(Database &db, const QString &path, const QString &sheet, bool header,
                                      const QString &column, const std::function<bool(double)> &progress = {});

// The two filters on one value (trimmed, leading zeros of digits dropped).
enum class ImportedKind { None, Mobile, Phs };
ImportedKind ClassifyImported(QStringView value);
// A value as the import reads it: trimmed, and without the leading zeros of
// a value of digits.
QStringView NormaliseImported(QStringView value);
