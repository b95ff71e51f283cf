#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Copies a database's write-ahead log back into its file on a thread and a
// connection of its own. The engine's own checkpoint runs inside the commit
// that takes the log past its bound and copies the whole log there: on the
// window's thread, a send of 100 000 numbers filed in one transaction stood
// still for a fifth of a second in its commit. Here the commit only tells
// the thread that the log has grown.
//
// The checkpoints are passive: they never wait for nor block the connections
// that read and write, and copy what no reader still needs.
class LogCheckpointer
{
public:
    // Log pages after which a checkpoint runs (16 MB of 4 KB pages): a
    // checkpoint flushes the disk twice, so a send of 100 000 numbers costs
    // about a dozen flushes.
    static constexpr int kCheckpointPages = 4000;

    LogCheckpointer(const QString &file, const QByteArray &key);
    ~LogCheckpointer(); // waits for a checkpoint in progress
    LogCheckpointer(const LogCheckpointer &) = delete;
    LogCheckpointer &operator=(const LogCheckpointer &) = delete;

    // Takes over the checkpoints of the connection that writes: its commits
    // no longer checkpoint, and wake this thread once the log is past the
    // bound.
    void watch(sqlite3 *writer);

private:
    static int logGrew(void *self, sqlite3 *, const char *, int pages);
    void run(const QString &file, const QByteArray &key);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_due = false;
    int m_pagesAtWake = 0; // the log's size at the last wake
    bool m_stop = false;
    std::thread m_thread;
};
