#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>

struct sqlite3;
class Clock;
class LogCheckpointer;

// A connection to one encrypted database file (SQLCipher). Opening checks the
// key at once, so a wrong key, a plain SQLite file or a damaged file fails in
// open() with the engine's message instead of at the first query.
//
// The connection carries the SQL functions the program's statements use
// besides SQLite's own (see JetFunctions.h): Month, Day, Year, Date(), Now(),
// Left, Right, Mid, Len, IIf, UCase, LCase, and LIKE with the Access engine's
// rules ('%', '_', '[...]' classes, '[!...]' negated, case-insensitive).
class Database
{
public:
    enum class OpenMode {
        Existing,        // the file must exist; it is never created
        CreateIfMissing, // a new, empty database is created when there is none
    };

    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens the file with the key (an empty key opens a plain SQLite file).
    // On failure the connection stays closed and *error holds the engine's
    // message.
    bool open(const QString &file, const QByteArray &key, OpenMode mode = OpenMode::Existing, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    // Switches the file to the write-ahead log (a lasting property of the
    // file) and this connection to synchronous=NORMAL: a commit appends to
    // the log without waiting for the disk, and the disk is flushed at the
    // log's checkpoints, which a thread of this connection runs every 4000
    // pages (LogCheckpointer.h). What was committed survives a killed
    // process; the log is folded back into the file when the last
    // connection closes. Throws DbError.
    void useWriteAheadLog();
    // Whether this connection's file is in the write-ahead log.
    bool usesWriteAheadLog();

    // Pages of the file and how many of them are free (left by deleted rows
    // and only given back by a compaction).
    qint64 pageCount();
    qint64 freePageCount();
    QString fileName() const { return m_file; }

    // The raw handle, for registering modules and functions of other parts.
    sqlite3 *handle() const { return m_db; }

    // Runs one or more statements without bound values. Throws DbError.
    void exec(const QString &sql);
    // The same, returning false (and the message) instead of throwing.
    bool tryExec(const QString &sql, QString *error = nullptr) noexcept;

    Statement prepare(const QString &sql); // throws DbError

    // Prepares (or takes from the connection's cache), binds the values in
    // order and runs a statement without rows; returns the number of rows
    // changed.
    template<typename... Args>
    int execute(const QString &sql, const Args &...values)
    {
        Statement statement = takeCached(sql);
        int index = 1;
        (statement.bind(index++, values), ...);
        statement.exec();
        const int changed = changes();
        giveBack(sql, std::move(statement));
        return changed;
    }

    // The first column of the first row, or a null QVariant without rows.
    template<typename... Args>
    QVariant queryValue(const QString &sql, const Args &...values)
    {
        Statement statement = takeCached(sql);
        int index = 1;
        (statement.bind(index++, values), ...);
        QVariant value = statement.step() ? statement.value(0) : QVariant();
        giveBack(sql, std::move(statement));
        return value;
    }

    // Calls tick every `steps` engine steps while a statement of this
    // connection runs, on that statement's thread; when tick returns false
    // the statement stops with SQLITE_INTERRUPT. An empty tick removes it.
    void setProgressHandler(int steps, std::function<bool()> tick);

    qint64 lastInsertId() const;
    int changes() const;
    bool inTransaction() const;

    // Catalogue: user tables (no sqlite_ tables) and the columns of a table.
    QStringList tableNames() const;
    QStringList columnNames(const QString &table) const;
    bool tableExists(const QString &table) const;                         // without regard to case
    bool columnExists(const QString &table, const QString &column) const; // without regard to case

    // How long one call waits for a lock another connection holds before it
    // fails with "database is locked" (5000 ms from open()).
    void setBusyTimeout(int ms);
    static constexpr int kDefaultBusyTimeoutMs = 5000;

    // The clock Date() and Now() read; the system clock unless set.
    void setClock(const Clock *clock);
    const Clock &clock() const;

    // "name" with embedded quotes doubled: a table or column name of the
    // program's own, written into a statement.
    static QString quoteIdentifier(const QString &name);
    // 'text' with embedded quotes doubled.
    static QString quoteLiteral(const QString &text);

    // The engine's version and SQLCipher's (empty when the engine has no
    // encryption).
    static QString engineVersion();
    static QString cipherVersion();

    // The files the engine keeps beside a database file while it is in the
    // write-ahead log: the log itself and its shared index.
    static QString logFile(const QString &file);
    static QString logIndexFile(const QString &file);

private:
    // execute() and queryValue() keep their statements prepared: a send
    // runs the same few statements for every page, and preparing one costs
    // more than running it. A statement in use is out of the cache, so a
    // statement run inside another of the same text gets its own.
    Statement takeCached(const QString &sql);
    void giveBack(const QString &sql, Statement statement);
    void dropCached();
    static constexpr int kCachedStatements = 48;

    sqlite3 *m_db = nullptr;
    std::unordered_map<QString, sqlite3_stmt *> m_cached;
    QString m_file;
    QByteArray m_key;
    const Clock *m_clock = nullptr;
    std::function<bool()> m_tick;
    std::unique_ptr<LogCheckpointer> m_checkpointer;
};

// For a write of many rows on the window's thread: while it lasts the
// connection keeps the engine's 2 MB of pages, so changed pages go to the
// write-ahead log as the rows are written rather than all in the commit,
// and the commit stays short whatever the size of the write. The cache is
// back to its size afterwards (its pages are read again as needed).
class SpillingWrite
{
public:
    explicit SpillingWrite(Database &db);
    ~SpillingWrite();
    SpillingWrite(const SpillingWrite &) = delete;
    SpillingWrite &operator=(const SpillingWrite &) = delete;

private:
    Database &m_db;
};

// Runs a block of statements as one unit: what it did is rolled back unless
// commit() was called (also when an exception leaves the block). Nested
// transactions become savepoints of the outer one.
class Transaction
{
public:
    // Deferred takes the write lock at the first write; Immediate at once, so
    // a writer waits for a busy database before it has done anything.
    enum class Start { Deferred, Immediate };
    explicit Transaction(Database &db, Start start = Start::Deferred); // throws DbError
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();   // throws DbError
    void rollback(); // never throws

private:
    Database &m_db;
    QString m_savepoint; // empty for the outermost transaction
    bool m_done = false;
};
