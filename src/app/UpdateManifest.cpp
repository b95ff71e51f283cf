#include "app/UpdateManifest.h"

#include "platform/IniFile.h"

#include <QDebug>
#include <QFile>
#include <QThread>

namespace {

constexpr int kDeleteAttempts = 5;
constexpr unsigned long kDeleteRetryMs = 100;

} // namespace

QString UpdateSectionName(const QString &name)
{
    QString section = name;
    return section.replace(QLatin1Char('.'), QLatin1Char('_'));
}

QDate DefaultInstalledDate()
{
    // Day 2003 of the date system whose day 0 is 30 December 1899.
    return QDate(1899, 12, 30).addDays(2003);
}

QDate InstalledDate(const QString &updateIni, const QString &name)
{
    return ReadIniDate(updateIni, UpdateSectionName(name), QStringLiteral("Date"), DefaultInstalledDate());
}

bool RecordInstalledDate(const QString &updateIni, const QString &name, const QDate &date, QString *error)
{
    return WriteIniDate(updateIni, UpdateSectionName(name), QStringLiteral("Date"), date, error);
}

QList<UpdateEntry> ReadManifest(const QString &manifestFile, const QString &mainProgramName, const QDate &today)
{
    const QString mainSection = UpdateSectionName(mainProgramName);
    const QString todayText = today.toString(Qt::ISODate);
    QList<UpdateEntry> entries;
    for (const QString &section : IniSections(manifestFile)) {
        auto read = [&](const char *key, const QString &fallback = QString()) {
            return ReadIniString(manifestFile, section, QString::fromLatin1(key), fallback);
        };
        UpdateEntry entry;
        entry.name = read("Name");
        entry.sizeText = read("Size");
        entry.dateText = read("Date", todayText);
        entry.remark = read("Remark");
        entry.url = read("URL");
        // A date that does not read counts as today, so the file is fetched.
        entry.date = ParseStoredDate(entry.dateText);
        if (!entry.date.isValid())
            entry.date = today;
        entry.isMainProgram = UpdateSectionName(entry.name) == mainSection;
        entries << entry;
    }
    return entries;
}

QList<UpdateEntry> NewerThanInstalled(const QList<UpdateEntry> &entries, const QString &updateIni)
{
    QList<UpdateEntry> newer;
    for (const UpdateEntry &entry : entries)
        if (entry.date > InstalledDate(updateIni, entry.name))
            newer << entry;
    return newer;
}

bool DeleteManifest(const QString &manifestFile)
{
    for (int attempt = 0; attempt < kDeleteAttempts; ++attempt) {
        if (!QFile::exists(manifestFile) || QFile::remove(manifestFile))
            return true;
        qDebug() << "delete updateini error";
        QThread::msleep(kDeleteRetryMs);
    }
    return false;
}
