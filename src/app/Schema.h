#pragma once

#include <QString>
#include <QStringList>

class Database;

// The schema of MoYun.mdb (schema/tables.sql) and the only code that changes
// the schema of an existing file: the data-version upgrade.

namespace Schema {

// The statements that create one table of the shipped schema with its
// indexes; empty for a table the schema does not know.
QStringList createStatements(const QString &table);
// The tables the schema defines, in definition order.
QStringList tables();
// The whole of schema/tables.sql.
QString tablesSql();
// The names of the indexes the schema gives MYN_ClientInfo.
QStringList contactIndexes();

inline constexpr int CurrentDataVersion = 2;

} // namespace Schema

// Creates the index of MYN_ClientInfo of that name as the schema defines it,
// unless the file has it; true when it was made. Throws DbError.
bool EnsureContactIndex(Database &db, const QString &index);

// The user tables of the connection contain the name (without regard to case).
bool TableExists(Database &db, const QString &table);
// "select Count(*) as ARecordCount from" the table gives 0; any error gives false.
bool TableIsEmpty(Database &db, const QString &table);
// The table has the column (without regard to case); an empty table name, or
// a table that cannot be read, gives false.
bool ColumnExists(Database &db, const QString &table, const QString &column);

// Empties every recipient list at once by creating MYN_ViceTableRecord anew.
// Its errors are ignored (they go to the debug output); returns 1.
int ResetViceTable(Database &db);

// Brings the file to data version 2: creates MYN_DataVersion when missing
// (a file without it is at version 1), the phrase tables of version 2, the
// two calendar columns of MYN_ClientInfo and MYN_WakeDefine when missing,
// the recipient table and the page states of sending, and the indexes of
// the boxes and of the contacts (group, reminder days; a custom date slot's
// only once a reminder uses it) when missing. The
// steps whose failure would not stop the program are protected (their error
// is ignored); a failure of the others throws DbError. Everything runs in one transaction, so a failed
// upgrade leaves the file as it was. Returns 1.
int UpgradeDataVersion(Database &db);
