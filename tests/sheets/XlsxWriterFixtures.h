#pragma once

#include <QString>

// Workbooks written by libxlsxwriter, made by the tests themselves.
namespace XlsxWriterFixtures {

// The contact table of the Python fixtures (same header, rows and sheets),
// written with shared strings; with constantMemory, as inline strings.
bool writeContacts(const QString &path, bool constantMemory);

// What only this writer makes here: rich strings, formulas with cached
// results, custom date formats, booleans, big and small numbers.
bool writeFeatures(const QString &path);

// One sheet of `rows` rows, `columns` columns, cell (r, c) = r * 100000 + c,
// a header row of "c1".."cN" first; constant memory.
bool writeGrid(const QString &path, int rows, int columns);

} // namespace XlsxWriterFixtures
