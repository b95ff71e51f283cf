#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Database;
class Statement;

// The contact columns a user sees are described by definition rows of
// MYN_CustomFields (basic columns and the 32 custom slots alike); every
// contact screen learns names, captions, kinds and widths from them. Only
// rows that name a real column of MYN_ClientInfo are ever handed out, so a
// damaged or edited definition row can never put arbitrary text into a
// statement as a column name.

inline constexpr const char *kClientTable = "MYN_ClientInfo";
inline constexpr const char *kFieldTable = "MYN_CustomFields";
inline constexpr const char *kViewTable = "MYN_ViewInfo";

// Kind codes of AFieldType.
enum class FieldKind { Text = 0, Number = 1, Date = 2, YesNo = 3 };

// "文本", "数字", "日期", "是否"; empty for another code.
QString FieldKindCaption(int code);

struct FieldDef {
    int id = 0;      // MYN_CustomFields.ID
    QString name;    // the MYN_ClientInfo column, spelt as the table spells it
    QString caption; // trimmed
    int kind = 0;    // AFieldType (FieldKind codes)
    bool basic = false;
    int width = 100; // ADisplayWidth, pixels
};

// The columns of MYN_ClientInfo as the table has them (catalogue order).
QStringList ClientColumns(Database &db);
// The table's own spelling of a column name matched without regard to case;
// empty when MYN_ClientInfo has no such column.
QString ClientColumn(const QStringList &clientColumns, const QString &name);

// Reads the definition rows of a statement whose first six columns are ID,
// AFieldName, AFieldCaption, AFieldType, BasicField, ADisplayWidth; rows
// naming no real column are dropped (and reported on the debug output).
QList<FieldDef> ReadFieldRows(Database &db, Statement &statement);

// Every definition row naming a real column, in ID order. Throws DbError.
QList<FieldDef> FieldDefinitions(Database &db);

// Definition rows shown in at least one view, in ID order: with customOnly
// the custom slots switched on (editor's custom tab, date reminders), else
// every shown row (import target list). Throws DbError.
QList<FieldDef> FieldsShownInAnyView(Database &db, bool customOnly);

// One row of the custom-fields dialog: a custom slot's row in one view (with
// several views a slot is listed once per view, in DisplayOrder).
struct CustomFieldRow {
    int viewRowId = 0; // MYN_ViewInfo.ID
    int fieldId = 0;   // MYN_CustomFields.ID
    QString fieldName;
    QString caption; // trimmed
    int kind = 0;
    bool display = false; // "是否可用"
};

// The dialog's rows. Throws DbError.
QList<CustomFieldRow> LoadCustomFieldRows(Database &db);

// Writes every row in list order: the view row's Display and the trimmed
// caption of its definition (so with a slot listed twice the caption of the
// last row wins; an empty caption is stored as empty text). One transaction;
// a row whose statements fail is skipped and the others are still written.
// Returns the number of rows that failed.
int SaveCustomFieldRows(Database &db, const QList<CustomFieldRow> &rows);
