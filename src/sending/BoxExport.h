#pragma once

#include "sending/Mailboxes.h"

#include <QString>

// The file types of the export's save dialog, in their order.
QString ExportFilter();

// The export's file name: a name holding neither ".xls" nor ".txt" gets the
// extension of the chosen file type (1 "Excel文件", 2 "文本文件").
QString ExportFileName(const QString &chosen, int filterIndex);

// Writes a box as tab-separated GBK text, newest first: the caption line,
// then one line per row with the five values (null values empty). The file
// is replaced whole or not at all. Returns the rows written, -1 on failure.
int ExportBox(Database &db, Box box, const QString &file, QString *error = nullptr);
