#pragma once

#include "platform/sheets/SheetRow.h"

#include <QString>
#include <QStringList>

#include <memory>

// The rows of one worksheet or text file in file order, as stored: blank rows
// included, each row as wide as its last stored cell. Every cell is text (see
// CellText.h for numbers, dates and booleans).
class SheetRowReader
{
public:
    virtual ~SheetRowReader();

    // Reads the next row into *row. False at the end of the rows, and also on
    // an error, which error() then describes (naming the file).
    virtual bool next(SheetRow *row) = 0;
    const QString &error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    // The file's own number of the row last read (1-based line or row), for messages.
    qint64 rowNumber() const { return m_rowNumber; }
    // How much of the rows has been read, from 0 to 1, for progress bars:
    // bytes of the file or of the worksheet's part, or rows of the worksheet.
    virtual double fractionRead() const = 0;

protected:
    QString m_error;
    qint64 m_rowNumber = 0;
};

// An opened workbook (.xls, .xlsx) or delimited text file (.txt, .csv).
//
// A text file holds one table, named after the file with "." replaced by
// "#" ("numbers.txt" -> "numbers#txt"). A workbook lists its worksheets in
// workbook order. Several readers may be open on one workbook at a time.
class SheetWorkbook
{
public:
    enum class Kind { Text, Xls, Xlsx };

    virtual ~SheetWorkbook();

    // Opens the file by its extension: .txt and .csv are text, .xls and .xlsx
    // workbooks; any other name is recognised by its first bytes. A file that
    // is missing, empty, of another kind than its name says, damaged or
    // hostile gives nullptr and the reason in *error, naming the file.
    static std::unique_ptr<SheetWorkbook> open(const QString &path, QString *error);

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    const QStringList &sheetNames() const { return m_sheetNames; }
    // Index of a worksheet by its exact name, -1 when there is none.
    int sheetIndex(const QString &name) const { return int(m_sheetNames.indexOf(name)); }

    // A fresh pass over the rows of worksheet `index`; nullptr and *error when
    // it cannot be started.
    virtual std::unique_ptr<SheetRowReader> rows(int index, QString *error) const = 0;

    // "File “path”: what" — every error text of the readers has this form.
    static QString fileError(const QString &path, const QString &what);

protected:
    SheetWorkbook(Kind kind, const QString &path) : m_kind(kind), m_path(path) {}

    Kind m_kind;
    QString m_path;
    QStringList m_sheetNames;
};

// Upper bounds that keep a damaged or hostile file from exhausting memory.
namespace SheetLimits {
constexpr int kMaxColumns = 16384;                   // Excel's own limit (column XFD)
constexpr qsizetype kMaxRowBytes = 16 * 1024 * 1024; // one text line or one row of cells
} // namespace SheetLimits
