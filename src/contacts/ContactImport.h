#pragma once

#include "contacts/CustomFields.h"
#include "contacts/GroupTree.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// Contact import from a worksheet of an .xls/.xlsx workbook or from a .txt or
// .csv file. The rows never pass through the program: one
//
//   INSERT INTO MYN_ClientInfo (GroupID, <fields>) SELECT ?, <cells> FROM <sheet table> WHERE <row kept>
//
// reads the file through the sheet readers' virtual table (SheetModule.h) and
// streams every row into the contact table in one transaction. Each cell is
// converted by its target column's kind on the way (ImportValues.h), and the
// rows are counted for the import report.

// One ticked source column and the contact column it goes to.
struct ImportMapping {
    QString source; // the column's name as the preview reports it ("姓名", or "F3")
    QString field;  // a MYN_ClientInfo column of the import targets; empty: not mapped yet
};

struct ImportRequest {
    QString path;
    QString sheet;                   // empty: the first worksheet (a text file's one table)
    bool header = true;              // "第一行为标题行": the first row names the columns and is not imported
    int groupId = kUngroupedGroupId; // -1: no group chosen yet
    QList<ImportMapping> mappings;   // the ticked source columns, in list order
    bool skipKnownNumbers = false;   // "跳过通讯录中已有的手机号码"
};

// Why an import did not start; each has the message the window shows.
enum class ImportRefusal {
    None,
    NoGroup,        // "请选择分组！" (also a group ID that is no group of the book)
    NoSource,       // "请选择Excel表！": the source has no columns
    NothingMapped,  // "请选择Excel所对应的系统内名称！"
    UnmappedColumn, // "请正确选择对应数据库字段！" (also a field that is not an import target)
    SameField,      // "您所选的数据库字段已经与EXCEL中其它字段对应！"
};
QString ImportRefusalMessage(ImportRefusal refusal);
// "no-group", "no-source", ... for moyun-cli.
const char *ImportRefusalName(ImportRefusal refusal);

// The columns an import can fill: the definition rows shown in at least one
// view (a column shown in several views is listed once). Throws DbError.
QList<FieldDef> ImportTargets(Database &db);

// One column of a source as the preview lists it.
struct ImportSourceColumn {
    QString positional; // "F1", "F2", ...
    QString name;       // the name the statement uses: the header text, or the positional name
    QString firstValue; // the first data row's cell
};

struct ImportPreview {
    bool ok = false;
    QString error; // the reader's error, naming the file
    bool isText = false;
    bool header = false; // whether the columns were read with a header row
    QStringList sheets;  // the workbook's worksheets; a text file's one table
    QString sheet;       // the worksheet shown
    QList<ImportSourceColumn> columns;
};

// Reads the column names and the first data row of a worksheet (empty: the
// first) with or without a header row, as the import will read them; without
// a header flag, workbooks are read with a header row and text files without.
ImportPreview PreviewImportSource(const QString &path, const QString &sheet, std::optional<bool> header);

// The import statement for a source table whose columns are sourceColumns.
struct ImportStatement {
    QString sql;            // one bound value: the group ID
    QList<FieldDef> fields; // the target of each mapping, in mapping order
    QStringList sources;    // the source column of each mapping
    int mobileSlot = -1;    // the mapping that fills MobilePhone, -1 when none does
};

// Checks the mappings and builds the statement; ImportRefusal::None and
// *statement on success. A source name that is not a column of the source
// is no refusal: it gives *missingSource and ImportRefusal::None with an
// empty statement (the import then fails naming the column).
ImportRefusal BuildImportStatement(const QList<FieldDef> &targets, const QString &sourceTable,
                                   const QStringList &sourceColumns, const QList<ImportMapping> &mappings,
                                   ImportStatement *statement, QString *missingSource);

// What an import did.
struct ImportReport {
    qint64 rowsRead = 0;     // data rows of the source (empty lines and blank worksheet rows not counted)
    qint64 imported = 0;     // contacts written
    qint64 emptyRows = 0;    // left out: every mapped cell empty (also a text line of empty fields, ",,")
    qint64 knownNumbers = 0; // left out: the number is in the book already, or earlier in the file
    qint64 otherNumbers = 0; // imported, but the number is neither a mobile nor a PHS number
    struct Unconverted {
        QString field;
        QString caption;
        int kind = 0;
        qint64 count = 0;
    };
    QList<Unconverted> unconverted; // columns with cells that could not be converted, in mapping order
    bool skippedKnownNumbers = false;

    qint64 unconvertedTotal() const;
    // The report as the window shows it and copies it, one line a count.
    QString text() const;
};

enum class ImportOutcome { Done, Refused, Failed, Cancelled };

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    ImportRefusal refusal = ImportRefusal::None;
    QString error; // Failed: the reader's or the database's error text
    ImportReport report;
};

// Called now and then while the rows stream in, with how much of the file
// has been read (0 to 1) and the rows read so far; returning false cancels
// the import.
using ImportProgress = std::function<bool(double fraction, qint64 rowsRead)>;

// Runs the import. Refused and Failed leave the contact table as it was, and
// so does a cancel; Done commits every row at once.
ImportResult RunContactImport(Database &db, const ImportRequest &request, const ImportProgress &progress = {});
