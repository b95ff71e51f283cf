#include "app/AppDatabase.h"

#include "app/BoxGuard.h"

#include "BuildSettings.h"
#include "app/Maintenance.h"
#include "app/Schema.h"
#include "platform/AppPath.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

QString AppDatabase::defaultFile()
{
    return AppFile(QStringLiteral("MoYun.mdb"));
}

QByteArray AppDatabase::key()
{
    return QByteArray(BuildSettings::DatabasePassword);
}

namespace {
AppDatabase::OpenedHook openedHook = nullptr;
}

AppDatabase::AppDatabase(const QString &file) : m_file(file) {}

void AppDatabase::setOpenedHook(OpenedHook hook)
{
    openedHook = hook;
}

bool AppDatabase::open(QString *error)
{
    // Also a file an older version or a copy left readable to all; the
    // engine's log files take the database's mode when it creates them, but
    // the open itself may create the log, and one left by an earlier run keeps
    // its mode, so both are set again once open. The program folder itself is
    // the user's alone too.
    if (QFileInfo::exists(m_file))
        MakeFilePrivate(m_file);
    if (!m_db.open(m_file, key(), Database::OpenMode::Existing, error))
        return false;
    for (const QString &log : {Database::logFile(m_file), Database::logIndexFile(m_file)})
        if (QFileInfo::exists(log))
            MakeFilePrivate(log);
    if (m_file == defaultFile())
        MakePrivateFolder(AppPath());
    m_db.setClock(m_clock);
    try {
        UpgradeDataVersion(m_db);
        // Commits append to the log instead of flushing the disk each time;
        // a file that is not the program's is refused above, untouched.
        m_db.useWriteAheadLog();
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        m_db.close();
        return false;
    }
    if (openedHook)
        openedHook(m_db);
    return true;
}

void AppDatabase::close()
{
    m_db.close();
}

void AppDatabase::setClock(const Clock *clock)
{
    m_clock = clock;
    m_db.setClock(clock);
}

bool AppDatabase::reopen(QString *error)
{
    return open(error);
}

bool AppDatabase::backup(QString *error, QString *written)
{
    return backup(Config::text(ConfigKey::BackupPath), error, written);
}

bool AppDatabase::backup(const QString &backupFolder, QString *error, QString *written)
{
    QString folder = backupFolder.trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("没有选择备份文件夹");
        return false;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    const QString target = folder + BackupFileName(clock);
    // A folder the program makes is the user's alone; one chosen that is
    // already there keeps its mode (the backups in it are private).
    if ((!QFileInfo(folder).isDir() && !MakePrivateFolder(folder)) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("无法创建文件夹 ") + folder;
        return false;
    }
    const bool wasOpen = m_db.isOpen();
    m_db.close();
    const bool copied = CopyDatabase(m_file, target, key(), error);
    QString reopenError;
    if (wasOpen && !reopen(&reopenError)) {
        if (error)
            *error = reopenError;
        return false;
    }
    if (!copied)
        return false;
    Config::setDate(ConfigKey::LastBackupDate, clock.now().date());
    if (written)
        *written = target;
    return true;
}

bool AppDatabase::restore(const QString &backupFile, QString *error)
{
    // No command may go on with rows of the database being replaced.
    const BoxClaim claim = BoxClaim::take(m_file, kAllBoxes, QStringLiteral("数据库还原"));
    if (!claim.held()) {
        if (error)
            *error = claim.refusal();
        return false;
    }
    // The engine checks the chosen file itself: the copy would be rebuilt
    // from whatever rows it still yields.
    {
        Database chosen;
        if (!chosen.open(backupFile, key(), Database::OpenMode::Existing, error) ||
            !PassesIntegrityCheck(chosen, error))
            return false;
    }
    m_db.close();
    const bool copied = CopyDatabase(backupFile, m_file, key(), error, IsRestorableDatabase);
    QString reopenError;
    if (!reopen(&reopenError)) {
        if (error)
            *error = reopenError;
        return false;
    }
    return copied;
}
