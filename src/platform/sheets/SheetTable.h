#pragma once

#include "platform/sheets/SheetWorkbook.h"

#include <memory>

class SheetTableCursor;

// One worksheet (or text file) as a table, the way an import sees it.
//
// Columns: with a header, the texts of the first non-blank row, trimmed; an
// empty or repeated header text gives the column its positional name. Without
// a header the columns are F1, F2, ... The table is as wide as the widest of
// its first 1000 rows (a worksheet without rows has the one column F1); cells
// beyond that width in later rows are not part of the table.
//
// Rows: every row after the header row, blank rows skipped, each exactly as
// wide as the table (short rows padded with empty cells). A line of a text
// file that has fields, all of them empty (",,", as spreadsheets export the
// empty rows at the end of a sheet), is a row of empty cells; an empty line
// is skipped like a blank row of a worksheet.
class SheetTable
{
public:
    static constexpr int kSampleRows = 1000;

    // `sheet` empty: the first worksheet.
    static std::unique_ptr<SheetTable> open(const QString &path, const QString &sheet, bool header, QString *error);
    static std::unique_ptr<SheetTable> open(std::shared_ptr<const SheetWorkbook> workbook, const QString &sheet,
                                            bool header, QString *error);

    const SheetWorkbook &workbook() const { return *m_workbook; }
    const QString &sheetName() const { return m_sheetName; }
    bool hasHeader() const { return m_header; }
    const QStringList &columnNames() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }

    // A fresh pass over the data rows; nullptr and *error when it cannot start.
    std::unique_ptr<SheetTableCursor> rows(QString *error) const;

    // The positional name of column `index` (0-based): "F1", "F2", ...
    static QString positionalName(int index);

private:
    std::shared_ptr<const SheetWorkbook> m_workbook;
    QString m_sheetName;
    int m_sheetIndex = 0;
    bool m_header = false;
    QStringList m_columns;
};

class SheetTableCursor
{
public:
    // keepEmptyFields: deliver the blank rows that have more than one cell
    // (the lines of empty fields of a text file).
    SheetTableCursor(std::unique_ptr<SheetRowReader> reader, int width, bool skipHeader, bool keepEmptyFields);

    // The next data row, exactly columnCount() wide; false at the end or on
    // an error (error() then says what, naming the file and the row).
    bool next(SheetRow *row);
    const QString &error() const { return m_reader->error(); }
    bool failed() const { return m_reader->failed(); }
    qint64 rowNumber() const { return m_reader->rowNumber(); }
    double fractionRead() const { return m_reader->fractionRead(); }

private:
    std::unique_ptr<SheetRowReader> m_reader;
    int m_width;
    bool m_skipHeader;
    bool m_keepEmptyFields;
};
