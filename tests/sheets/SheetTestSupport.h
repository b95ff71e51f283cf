#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sqlcipher/sqlite3.h>

// Every row of a worksheet through SheetTable, the column names first.
// On an error the last entry is {"ERROR", error text}.
QList<QStringList> ReadTable(const QString &path, const QString &sheet, bool header);

// Has LibreOffice (Debian's soffice) save each of `sources` in another
// format, as a user's "Save as" would: `filter` is its filter name ("xlsx",
// "xls:MS Excel 97"). The converted files land in `folder`, under their
// sources' base names with the filter's extension. Returns their paths in the
// order of `sources`, or nothing and the reason in *error.
QStringList ConvertWithLibreOffice(const QStringList &sources, const QString &filter, const QString &folder,
                                   QString *error);

// Writes bytes to a file, creating its folder; false when that fails.
bool WriteFile(const QString &path, const QByteArray &bytes);

// An encrypted SQLCipher database with the sheet module registered.
class EncryptedDatabase
{
public:
    EncryptedDatabase(const QString &path, const QByteArray &key);
    ~EncryptedDatabase();
    sqlite3 *handle() const { return m_db; }
    bool isOpen() const { return m_db != nullptr; }
    const QString &error() const { return m_error; }
    // Runs statements; false and error() when one fails.
    bool exec(const QString &sql);
    // The first column of every row of a query, as text.
    QStringList column(const QString &sql);
    // Every row of a query, each cell as text.
    QList<QStringList> rows(const QString &sql);

private:
    sqlite3 *m_db = nullptr;
    QString m_error;
};

#include <initializer_list>

// Rows and lists from UTF-8 literals: R({{"F1", "F2"}, {"张三", "1"}}).
QStringList L(std::initializer_list<const char *> cells);
QList<QStringList> R(std::initializer_list<std::initializer_list<const char *>> rows);
