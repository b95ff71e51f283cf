#include "app/AppDatabase.h"

#include "BuildSettings.h"
#include "app/Maintenance.h"
#include "app/Schema.h"
#include "platform/AppPath.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"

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
    if (!m_db.open(m_file, key(), Database::OpenMode::Existing, error))
        return false;
    m_db.setClock(m_clock);
    try {
        UpgradeDataVersion(m_db);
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
    QString folder = Config::text(ConfigKey::BackupPath).trimmed();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("no backup folder");
        return false;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const Clock &clock = m_clock ? *m_clock : Clock::system();
    const QString target = folder + BackupFileName(clock);
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("cannot create the folder ") + folder;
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
    m_db.close();
    const bool copied = CopyDatabase(backupFile, m_file, key(), error, IsProgramDatabase);
    QString reopenError;
    if (!reopen(&reopenError)) {
        if (error)
            *error = reopenError;
        return false;
    }
    return copied;
}
