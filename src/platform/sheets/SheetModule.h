#pragma once

#include <sqlcipher/sqlite3.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

// Worksheets and text files as tables of an SQLite (SQLCipher) connection,
// so that an import is one INSERT ... SELECT that streams every row of the
// file into the database without holding the file in memory.
//
// The file's path, worksheet name and header flag never appear in SQL: they
// are handed to SheetAttachment::attach() as C++ values. attach() keeps them
// under a fresh number N and creates the table with the program's own
// constant statement
//
//     CREATE VIRTUAL TABLE temp.sheet_N USING sheet(N)
//
// whose constructor opens the file and declares the table's columns: the
// file's column names as SheetTable reports them (header texts, or F1, F2,
// ... without a header). A table lives in the temp schema of its connection
// only, and only until detach() (or the attachment's destruction). A
// statement names it by tableName() and its columns as quoted identifiers:
//
//     RegisterSheetModule(db, &error);                       // once per connection
//     SheetAttachment source;
//     if (!source.attach(db, path, sheet, true, &error)) ...  // error names the file
//     const QString sql = QStringLiteral("INSERT INTO MYN_ClientInfo(GroupID, ClientName, MobilePhone) "
//                                        "SELECT ?, \"姓名\", \"手机\" FROM ") + source.tableName();
//     // prepare sql, bind the group id, step: every row of the worksheet arrives
//     // as text, empty cells as empty text; then finalize before detach().
//
// A file that turns out to be damaged half-way fails the statement with the
// reader's error text (naming the file and the row), and the statement's
// changes are undone as for any failed statement. Only the first
// sqlite3_limit(SQLITE_LIMIT_COLUMN) columns (2000 in this build) of a wider
// sheet can be reached through a table; SheetTable itself reads them all.

// Registers the module "sheet" on a connection (attach() does it on first
// use). False and *error on failure, also when it is registered already.
bool RegisterSheetModule(sqlite3 *db, QString *error);

// One file (or worksheet) attached to a connection as a table of the temp schema.
class SheetAttachment
{
public:
    SheetAttachment() = default;
    ~SheetAttachment(); // detaches; destroy it before closing the connection
    SheetAttachment(const SheetAttachment &) = delete;
    SheetAttachment &operator=(const SheetAttachment &) = delete;
    SheetAttachment(SheetAttachment &&other) noexcept;
    SheetAttachment &operator=(SheetAttachment &&other) noexcept;

    // Opens worksheet `sheet` (empty: the first; a text file's one table is
    // named as TextWorkbook::tableName() says) of the file at `path`, with or
    // without a header row. Registers the module on the connection when it
    // is not there yet.
    bool attach(sqlite3 *db, const QString &path, const QString &sheet, bool header, QString *error);
    // Drops the table. Statements reading it must be finalized first.
    bool detach(QString *error = nullptr);

    bool isAttached() const { return m_db != nullptr; }
    // "temp.sheet_N", ready for a FROM clause.
    const QString &tableName() const { return m_table; }
    // The table's columns in order, as declared.
    const QStringList &columnNames() const { return m_columns; }

    // How much of the file the last statement reading the table has got
    // through, 0 to 1: for a progress bar while that statement runs.
    double fractionRead() const;

    // `name` as an SQL identifier in double quotes, for column names of a file.
    static QString quoteIdentifier(const QString &name);

private:
    bool attachTable(sqlite3 *db, const QString &path, const QString &sheet, bool header, QString *error);

    sqlite3 *m_db = nullptr;
    int m_id = 0;
    QString m_table;
    QStringList m_columns;
    std::shared_ptr<std::atomic<double>> m_progress;
};
