#pragma once

#include "sending/Mailboxes.h"

#include <QString>
#include <QVariant>

#include <functional>

class Database;

// Writes of sending that must not be lost: the record of a page the gateway
// answered, a message fetched from the gateway. Another process (the window,
// a moyun-cli run from cron) may hold the database's write lock for a while;
// such a write waits and tries again, and when the database stays busy past
// a generous bound its data go into a journal file in the program folder,
// which the next opening of the database (the program's start, any
// moyun-cli command) files.

// How long a write waits for a busy database: MOYUN_BUSY_WAIT_MS when set,
// else two minutes.
int BusyWaitMs();

// Runs write in one transaction that takes the write lock at once, again
// while the database is busy or locked, until it commits or BusyWaitMs()
// has passed; pump runs between two tries (the windows keep painting). Any
// other database error ends it at once. False with the engine's message.
bool WriteWhenFree(Database &db, const std::function<void()> &write, QString *error = nullptr,
                   const std::function<void()> &pump = {});

// The page (rows of from where column = key) goes to the box to (it stays
// when both are the same); its state is settled, or set to unknown when its
// answer was not readable.
struct AnsweredPage {
    Box from = Box::Out;
    Box to = Box::Sent;
    QString column; // ViceTableSign or ID
    QVariant key;
    QString sign; // the page's sign, empty for a row without one
    bool unknown = false;
};
// Moves the page inside the caller's transaction.
void FileAnsweredPage(Database &db, const AnsweredPage &page);

struct ReceivedMessage {
    QString from;
    QString content;
    QString sendTime;
};

// The journal file: AppPath + "MoYun.pending".
QString PendingWritesFile();
// Appends to the journal (flushed to the disk before it returns). False,
// with the reason, when the file cannot be written.
bool KeepPending(const AnsweredPage &page, QString *error = nullptr);
bool KeepPending(const ReceivedMessage &message, QString *error = nullptr);

struct PendingOutcome {
    int filed = 0;   // records filed into the database
    int invalid = 0; // lines that are no record of ours, or that the database refused (dropped)
    QString error;   // the database stayed busy: the journal is kept
    bool ok() const { return error.isEmpty(); }
};
// Files every record of the journal in one transaction and removes the file;
// nothing happens without a journal.
PendingOutcome FilePendingWrites(Database &db);

// FilePendingWrites at an opening of the database (AppDatabase's opened
// hook): what it filed, or why the journal stays, goes to stderr.
void FilePendingOnOpen(Database &db);
