#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class Database;

// File-level maintenance of the database: compaction, compacted copies
// (backups) and restores. A compacted copy is written with the same key
// into a temporary file beside its destination, checked, and only then
// moved over the destination in one step, so no operation ever leaves a
// half-written database behind.

// A unique file name in the folder (the system's temporary folder by
// default), starting with "~SM". The file does not exist when this returns.
QString MakeTempFileName(const QString &folder = QString());

// Told the progress of a compaction now and then (0 to 99, the share of the
// data written), on the thread that compacts; returning false stops the
// compaction, which then fails and leaves the file as it was.
using CompactProgress = std::function<bool(int percent)>;

// Compacts the closed database file in place; its write-ahead log is folded
// in first, and none is left beside the compacted file. False on any error
// (also while another program has the file open); the file is then as it
// was.
bool CompactDatabase(const QString &file, const QByteArray &key, QString *error = nullptr,
                     const CompactProgress &progress = {});

// Whether a compaction gives back a real share of the file: a quarter of its
// pages or more are free.
bool CompactionPays(Database &db);

// Checks a finished copy before it replaces anything; returns false with a
// reason to refuse it.
using CopyCheck = std::function<bool(Database &copy, QString *error)>;

// Writes a compacted copy of the source over the destination. An existing
// destination is copied to destination + ".bak" (replacing an older one,
// with its write-ahead log folded in or, when the file does not open, kept
// as the copy's log) once the copy has passed its checks, so the source may
// be that ".bak" file itself; when that copy fails nothing is replaced, and
// a refused copy leaves the ".bak" file alone. The destination is
// replaced only by a complete copy that opens with the key, passes the
// engine's own check and the optional check; otherwise it stays as it was
// and the result is false.
bool CopyDatabase(const QString &source, const QString &destination, const QByteArray &key, QString *error = nullptr,
                  const CopyCheck &check = {});

// "backup-" + yyyyMMddhhmmss of the clock's moment + ".myn".
QString BackupFileName(const Clock &clock);

// PRAGMA integrity_check of the whole file; false with the engine's findings.
bool PassesIntegrityCheck(Database &db, QString *error = nullptr);

// The check of a copy a restore may take: it holds no trigger or view (the
// program creates none), its data version is one the program opens, and,
// once brought up to date (the copy is), every table of the shipped schema
// is there with all its columns. Refusals give a reason in Chinese.
bool IsRestorableDatabase(Database &db, QString *error = nullptr);

// Empties the five message boxes and the recipient lists, each statement on
// its own, so one that fails does not keep the others from running. Contacts,
// groups, phrases, views and reminders are kept. Every box is claimed first
// (BoxGuard.h): while another command changes one, nothing is emptied.
struct InitialiseOutcome {
    QString busy;       // nothing ran: why (another command is changing the boxes)
    QStringList errors; // the messages of the statements that failed
    bool ran() const { return busy.isEmpty(); }
};
InitialiseOutcome InitialiseMessageBoxes(Database &db);
