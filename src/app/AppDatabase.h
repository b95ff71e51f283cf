#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>

class Clock;

// The program's database MoYun.mdb in AppPath: one connection, kept open for
// the run and closed only around the file-level maintenance below. Windows
// reach it through the data module; moyun-cli uses this class directly.
class AppDatabase
{
public:
    // The database file (AppPath + "MoYun.mdb") and its key (a setting of
    // the build).
    static QString defaultFile();
    static QByteArray key();

    explicit AppDatabase(const QString &file = defaultFile());

    // Work every opening runs once the file is at the current data version:
    // the programs register the filing of writes that a busy database made
    // wait (the sending journal). Its failures are its own business.
    using OpenedHook = void (*)(Database &db);
    static void setOpenedHook(OpenedHook hook);

    // Opens the file (never creating it) in the write-ahead log (see
    // Database::useWriteAheadLog) and brings it to the current data version.
    // On failure the connection is closed and *error holds the
    // engine's message.
    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const { return m_db.isOpen(); }

    Database &connection() { return m_db; }
    QString file() const { return m_file; }

    // The moment backup names are made from; the system clock unless set.
    void setClock(const Clock *clock);

    // Writes a compacted copy into the folder (the caller's: the backup
    // folder of Config.ini, or the one the user just typed, which need not be
    // remembered) named after the clock's moment, and records today in
    // BackupOption/LastBackupDate. False when the folder is empty or cannot be
    // made, or the copy fails; the database is never changed. The connection
    // is open again afterwards. *written receives the file name.
    bool backup(const QString &folder, QString *error = nullptr, QString *written = nullptr);
    // The same into the backup folder of Config.ini (BackupOption/BackupPath).
    bool backup(QString *error = nullptr, QString *written = nullptr);

    // Replaces the database by a compacted copy of the backup file, keeping
    // the previous file as MoYun.mdb.bak. A file that does not open with the
    // key, fails the engine's integrity check or is no complete backup of
    // this program (IsRestorableDatabase) is refused: the database and
    // MoYun.mdb.bak stay as they were. The connection is open again
    // afterwards (on the restored file, or on the previous one). While another
    // command changes the boxes (BoxGuard.h) nothing is replaced.
    bool restore(const QString &backupFile, QString *error = nullptr);

private:
    bool reopen(QString *error);

    QString m_file;
    Database m_db;
    const Clock *m_clock = nullptr;
};
