#pragma once

#include <QString>
#include <QStringList>

class Database;

struct NumberImportResult
{
    bool ok = false;
    QString error;       // why the import failed, naming the file
    QStringList mobiles; // in file order, without repeats
    QStringList phones;  // with the leading 0 of their area code
};

// Imports the first column of a text or CSV file (no header line) into the
// two recipient lists. The file is read by one statement into a scratch
// table that keeps the first occurrence of every value; two queries then
// pick the numbers:
//  - mobile: 11 characters, a 1, one of 3, 5, 8, then nine digits;
//  - PHS: 10 or 11 digits that do not start with 1, or that start with 10,
//    each taken with its area code's leading 0 added (files keep area-code
//    numbers without it).
// A column of digits is read as numbers, the way the text driver types it,
// so a value written with its leading zeros counts without them. Values are
// trimmed; blank lines are skipped; anything else is dropped. An empty file
// is an import of nothing.
NumberImportResult ImportNumberFile(Database &db, const QString &path);
