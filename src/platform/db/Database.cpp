/*
 * Wraps one SQLCipher handle: opens and checks it, runs statements on it and groups them into
 * transactions. open() works on a local handle and stores it in m_db once the key and catalogue
 * have passed, so m_db being null means closed; exec() then throws, while lookups such as
 * tableNames() return nothing. The header's execute() and queryValue() take a prepared statement
 * out of m_cached, run it and give it back, so the map owns raw statements that close() finalises
 * before it lets the handle go. Failures travel as DbError, except where a method returns false
 * or, like rollback(), drops them.
 */
#include "platform/db/Database.h"

#include "platform/Clock.h"
#include "platform/db/GridOrder.h"
#include "platform/db/JetFunctions.h"
#include "platform/db/LogCheckpointer.h"

#include <sqlcipher/sqlite3.h>

#include <QFileInfo>

namespace {
// A negative cache_size counts KiB rather than pages: 32768 KiB is 32 MB whatever the page size.
// open() sets it and SpillingWrite restores it from this same constant.
constexpr const char *kCacheSizePragma = "PRAGMA cache_size = -32768";
}

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::open(const QString &file, const QByteArray &key, OpenMode mode, QString *error)
{
    // An object can be reopened, but a failed open still costs the old connection, since it is
    // closed before anything is checked.
    close();
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    // An empty file would open as a new, empty database: that is not the
    // program's database, whatever the engine would make of it.
    const QFileInfo info(file);
    if (mode == OpenMode::Existing && info.isFile() && info.size() == 0)
        return fail(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));

    // Without the CREATE flag SQLite refuses a missing file, which is how Existing keeps a
    // mistyped path from producing a new database.
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == OpenMode::CreateIfMissing)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr);
    // SQLite usually hands back a handle even when opening fails. It carries the message, so the
    // text is copied before the close; closing a null handle does nothing.
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return fail(message);
    }
    if (!key.isEmpty()) {
        // The key has to be set before the first read of the file. This call does not test it, so
        // success here says nothing about whether the key fits.
        rc = sqlite3_key(db, key.constData(), int(key.size()));
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return fail(message);
        }
    }
    // Reading the catalogue proves the key: the first page only decrypts
    // with the right one.
    char *message = nullptr;
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        sqlite3_close(db);
        return fail(text);
    }
    sqlite3_busy_timeout(db, kDefaultBusyTimeoutMs);
    // 32 MB of pages instead of the engine's 2 MB: a box or a contact list
    // shown again, or sorted, is then read from memory instead of being
    // decrypted page by page once more.
    sqlite3_exec(db, kCacheSizePragma, nullptr, nullptr, nullptr);
    // The members are filled in only now, so each failure above leaves m_db null and needs no
    // cleanup beyond its own close.
    m_db = db;
    m_file = file;
    m_key = key;
    RegisterJetFunctions(m_db, this);
    RegisterGridOrder(m_db);
    return true;
}

void Database::close()
{
    if (!m_db)
        return;
    // The checkpoints' connection goes first, so that this one is the last
    // and folds the log in.
    m_checkpointer.reset();
    // The cached statements belong to this object. Left alive, they would make close_v2 keep the
    // connection, and with it the file, open.
    dropCached();
    // Statements still alive are finalised by their owners; close_v2 defers
    // the close until then instead of failing.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_tick = nullptr;
    m_file.clear();
    m_key.clear();
}

void Database::useWriteAheadLog()
{
    const QString mode = queryValue(QStringLiteral("PRAGMA journal_mode=WAL")).toString();
    if (mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw DbError(SQLITE_ERROR, QStringLiteral("the write-ahead log is not available: ") + mode);
    // The log is cut back to 32 MB after a checkpoint that followed a larger
    // transaction.
    exec(QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=33554432"));
    // The checkpointer is given the file and key because it works over a connection of its own. A
    // second call keeps the existing one and only repeats watch().
    if (!m_checkpointer)
        m_checkpointer = std::make_unique<LogCheckpointer>(m_file, m_key);
    m_checkpointer->watch(m_db);
}

SpillingWrite::SpillingWrite(Database &db) : m_db(db)
{
    db.exec(QStringLiteral("PRAGMA cache_size = -2048"));
}

SpillingWrite::~SpillingWrite()
{
    // A destructor may run while an exception unwinds, so a failure is dropped here. The size set
    // is the standard constant, not a remembered earlier value.
    m_db.tryExec(QString::fromLatin1(kCacheSizePragma));
}

bool Database::usesWriteAheadLog()
{
    return queryValue(QStringLiteral("PRAGMA journal_mode"))
               .toString()
               .compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
}

qint64 Database::pageCount()
{
    return queryValue(QStringLiteral("PRAGMA page_count")).toLongLong();
}

qint64 Database::freePageCount()
{
    return queryValue(QStringLiteral("PRAGMA freelist_count")).toLongLong();
}

// Statements run in order up to the first failure. Those before it keep their effect unless a
// surrounding transaction is rolled back.
void Database::exec(const QString &sql)
{
    if (!m_db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message is memory of SQLite's, so it is copied into a QString and freed before the
        // throw.
        const QString text = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(message);
        throw DbError(rc, text);
    }
}

bool Database::tryExec(const QString &sql, QString *error) noexcept
{
    try {
        exec(sql);
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}

Statement Database::prepare(const QString &sql)
{
    return Statement(m_db, sql);
}

// The statement leaves the map while it is in use. If binding or running it throws, giveBack() is
// not reached and the next call prepares afresh.
Statement Database::takeCached(const QString &sql)
{
    const auto found = m_cached.find(sql);
    if (found == m_cached.end())
        return prepare(sql);
    Statement statement(m_db, found->second);
    m_cached.erase(found);
    return statement;
}

void Database::giveBack(const QString &sql, Statement statement)
{
    // A statement is not kept when the connection was closed or changed meanwhile, or when a
    // nested run of the same text has already returned its own. It then stays with the parameter,
    // which ends with this call.
    if (!m_db || statement.m_db != m_db || m_cached.count(sql))
        return;
    // A full cache is emptied as a whole instead of dropping its oldest entry: giving back a 49th
    // text leaves that one alone in the map.
    if (m_cached.size() >= kCachedStatements)
        dropCached();
    // Reset, a statement holds no lock and no value of its last run.
    sqlite3_stmt *stmt = statement.release();
    // release() has passed ownership to this function, so from here until the emplace nothing else
    // would finalise the statement.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    m_cached.emplace(sql, stmt);
}

void Database::dropCached()
{
    for (const auto &entry : m_cached)
        sqlite3_finalize(entry.second);
    m_cached.clear();
}

void Database::setProgressHandler(int steps, std::function<bool()> tick)
{
    m_tick = std::move(tick);
    if (!m_db)
        return;
    if (!m_tick) {
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        return;
    }
    // SQLite stops the statement on a nonzero result, the reverse of tick's meaning, hence true
    // becomes 0. The handler keeps a pointer to this object.
    sqlite3_progress_handler(
        m_db, steps, [](void *self) { return static_cast<Database *>(self)->m_tick() ? 0 : 1; }, this);
}

qint64 Database::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Database::inTransaction() const
{
    // SQLite leaves autocommit mode while a transaction is open, so a BEGIN run through exec()
    // counts too, not just a Transaction object.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QStringList Database::tableNames() const
{
    QStringList names;
    if (!m_db)
        return names;
    // The first seven characters are compared instead of using LIKE, where the underscore of
    // 'sqlite_' would stand for any character.
    Statement statement(m_db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                             "AND substr(name, 1, 7) <> 'sqlite_' ORDER BY name"));
    while (statement.step())
        names << statement.text(0);
    return names;
}

QStringList Database::columnNames(const QString &table) const
{
    QStringList names;
    if (!m_db || table.isEmpty())
        return names;
    Statement statement(m_db, QStringLiteral("PRAGMA table_info(") + quoteIdentifier(table) + QLatin1Char(')'));
    while (statement.step())
        names << statement.text(1);
    return names;
}

bool Database::tableExists(const QString &table) const
{
    return tableNames().contains(table, Qt::CaseInsensitive);
}

bool Database::columnExists(const QString &table, const QString &column) const
{
    return columnNames(table).contains(column, Qt::CaseInsensitive);
}

void Database::setBusyTimeout(int ms)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void Database::setClock(const Clock *clock)
{
    m_clock = clock;
}

const Clock &Database::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

QString Database::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    // Doubling keeps a quote inside the name: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString Database::quoteLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Database::engineVersion()
{
    return QString::fromUtf8(sqlite3_libversion());
}

QString Database::cipherVersion()
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QString();
    }
    QString version;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return version;
}

QString Database::logFile(const QString &file)
{
    return file + QStringLiteral("-wal");
}

QString Database::logIndexFile(const QString &file)
{
    return file + QStringLiteral("-shm");
}

Transaction::Transaction(Database &db, Start start) : m_db(db)
{
    // Inside an open transaction BEGIN would fail, so a savepoint is set instead. The start mode
    // has no effect then, since the outer transaction has already chosen its locking.
    if (db.inTransaction()) {
        static int counter = 0;
        m_savepoint = QStringLiteral("nested_%1").arg(++counter);
        db.exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else {
        db.exec(start == Start::Immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    }
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    // m_done is set after the statement succeeds. If COMMIT throws, for instance on a busy
    // database, the caller can try again, or the destructor rolls back. Releasing a savepoint
    // makes nothing lasting until the outer transaction commits.
    m_db.exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    m_done = true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (m_savepoint.isEmpty()) {
        // SQLite ends the transaction by itself after some errors, such as a full disk, and a
        // ROLLBACK would then fail.
        if (m_db.inTransaction())
            m_db.tryExec(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE then
        // removes it.
        m_db.tryExec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_db.tryExec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}
