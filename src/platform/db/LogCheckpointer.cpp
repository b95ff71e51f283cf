#include "platform/db/LogCheckpointer.h"

#include "platform/db/Database.h"

#include <sqlcipher/sqlite3.h>

#include <QDebug>

LogCheckpointer::LogCheckpointer(const QString &file, const QByteArray &key)
    : m_thread([this, file, key] { run(file, key); })
{}

LogCheckpointer::~LogCheckpointer()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void LogCheckpointer::watch(sqlite3 *writer)
{
    // Replaces the engine's automatic checkpoint, which is a hook of its own.
    sqlite3_wal_hook(writer, &LogCheckpointer::logGrew, this);
}

int LogCheckpointer::logGrew(void *self, sqlite3 *, const char *, int pages)
{
    if (pages < kCheckpointPages)
        return SQLITE_OK;
    auto *checkpointer = static_cast<LogCheckpointer *>(self);
    {
        // The log starts over only at a write after a complete checkpoint:
        // until then every commit finds it past the bound, and one
        // checkpoint per bound's worth of new pages is enough (each flushes
        // the disk twice). A log smaller than at the last wake started over.
        const std::lock_guard<std::mutex> lock(checkpointer->m_mutex);
        if (pages >= checkpointer->m_pagesAtWake && pages - checkpointer->m_pagesAtWake < kCheckpointPages)
            return SQLITE_OK;
        checkpointer->m_pagesAtWake = pages;
        checkpointer->m_due = true;
    }
    checkpointer->m_wake.notify_one();
    return SQLITE_OK;
}

void LogCheckpointer::run(const QString &file, const QByteArray &key)
{
    Database db;
    QString error;
    if (!db.open(file, key, Database::OpenMode::Existing, &error)) {
        // The log then waits for the writer's close, which folds it in.
        qWarning().noquote() << "no checkpoints for" << file << "-" << error;
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_due || m_stop; });
        if (m_stop)
            return;
        m_due = false;
        lock.unlock();
        const int rc = sqlite3_wal_checkpoint_v2(db.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK && rc != SQLITE_BUSY)
            qWarning().noquote() << "checkpoint of" << file << "failed:" << sqlite3_errmsg(db.handle());
        lock.lock();
    }
}
