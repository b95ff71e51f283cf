#pragma once

#include "platform/db/DbError.h"

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstddef>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement. Values are bound by 1-based position (or by name,
// ":name"); results are read column by column, by position or by name (names
// match without regard to case). Every failure throws DbError with the
// engine's message.
//
// Value conventions of the database: yes/no columns hold 0/1 (any non-zero
// reads as true), dates are "yyyy-MM-dd" text, date-times
// "yyyy-MM-dd hh:mm:ss" text.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql); // throws DbError
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    Statement &bind(int index, const QString &value);
    Statement &bind(int index, QLatin1String value);
    Statement &bind(int index, int value);
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, double value);
    Statement &bind(int index, bool value);         // 1 or 0
    Statement &bind(int index, const QDate &value); // null date binds NULL
    Statement &bind(int index, const QDateTime &value);
    Statement &bind(int index, const QVariant &value);
    Statement &bind(int index, std::nullptr_t);
    // A bare C string would otherwise bind as a yes/no value.
    Statement &bind(int index, const char *value) = delete;
    // UTF-8 text without a conversion (bulk writes of ready-made bytes).
    Statement &bindUtf8(int index, const char *text, int bytes);
    Statement &bindNull(int index);
    template<typename T>
    Statement &bind(const QString &name, const T &value)
    {
        return bind(parameterIndex(name), value);
    }

    int parameterCount() const;
    int parameterIndex(const QString &name) const; // throws when there is no such parameter

    // Runs the statement to its next row: true when a row is ready.
    bool step();
    // Runs a statement without result rows to its end.
    void exec();
    // Makes the statement ready to run again; the bound values stay.
    void reset();
    void clearBindings();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const; // upper case; empty for an expression
    // The table and the table's column a result column comes from; empty for
    // an expression.
    QString columnTableName(int column) const;
    QString columnOriginName(int column) const;
    int columnIndex(const QString &name) const; // -1 when absent

    bool isNull(int column) const;
    QString text(int column) const; // empty for NULL
    // The UTF-8 bytes of a text value without a copy; valid until the next
    // step or reset. Empty for NULL.
    QByteArrayView utf8(int column) const;
    qint64 integer(int column) const; // 0 for NULL
    double real(int column) const;
    bool boolean(int column) const;
    QDate date(int column) const;         // invalid for NULL or a text that is no date
    QDateTime dateTime(int column) const; // invalid for NULL or a text that is no date-time
    QVariant value(int column) const;     // null QVariant for NULL

    bool isNull(const QString &name) const { return isNull(requireColumn(name)); }
    QString text(const QString &name) const { return text(requireColumn(name)); }
    qint64 integer(const QString &name) const { return integer(requireColumn(name)); }
    double real(const QString &name) const { return real(requireColumn(name)); }
    bool boolean(const QString &name) const { return boolean(requireColumn(name)); }
    QDate date(const QString &name) const { return date(requireColumn(name)); }
    QDateTime dateTime(const QString &name) const { return dateTime(requireColumn(name)); }
    QVariant value(const QString &name) const { return value(requireColumn(name)); }

    QString sql() const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    friend class Database;
    // Takes over a statement prepared before (Database's cache).
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}
    // Gives the statement up without finalising it.
    sqlite3_stmt *release();

    int requireColumn(const QString &name) const; // throws when absent
    void check(int rc) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// Parses the stored forms of dates: "yyyy-MM-dd", optionally followed by a
// time, and "yyyy/M/d". Returns an invalid date for anything else.
QDate ParseDbDate(const QString &text);
QDateTime ParseDbDateTime(const QString &text);
QString DbDateText(const QDate &date);          // yyyy-MM-dd
QString DbDateTimeText(const QDateTime &value); // yyyy-MM-dd hh:mm:ss
