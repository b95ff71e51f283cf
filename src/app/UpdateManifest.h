#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The files of an update in the program folder: the manifest fetched from
// the update server (deleted after use), the installed dates in update.ini,
// and the script that puts a new main program in place.
namespace UpdateFiles {
constexpr const char *Manifest = "UpdateConfig.ini";
constexpr const char *LocalState = "update.ini";
constexpr const char *ReplaceScript = "_deleteme.sh";
constexpr const char *StagedSuffix = ".tmp"; // the new main program waits as NAME.tmp
} // namespace UpdateFiles

// One file of the manifest, one section of it.
struct UpdateEntry {
    QString name;     // relative to the program folder, may hold a subfolder
    QString sizeText; // shown only
    QString dateText; // as the manifest writes it (today's date when missing)
    QString remark;
    QString url;
    QDate date; // the release date; today when missing or not a date
    bool isMainProgram = false;
};

// The section of update.ini that holds a file's installed date: its name
// with every "." replaced by "_" (MoYun.exe -> MoYun_exe).
QString UpdateSectionName(const QString &name);

// What a file never downloaded counts as installed on: 25 June 1905, older
// than any real release.
QDate DefaultInstalledDate();
QDate InstalledDate(const QString &updateIni, const QString &name);
bool RecordInstalledDate(const QString &updateIni, const QString &name, const QDate &date, QString *error = nullptr);

// Every section of the manifest, in file order. The main program is the
// entry whose name, "." read as "_", is exactly mainProgramName so read
// (case counts).
QList<UpdateEntry> ReadManifest(const QString &manifestFile, const QString &mainProgramName, const QDate &today);

// The entries released later than their installed copy.
QList<UpdateEntry> NewerThanInstalled(const QList<UpdateEntry> &entries, const QString &updateIni);

// Deletes the manifest, trying a few times; each failure goes to the debug
// output. True when it is gone.
bool DeleteManifest(const QString &manifestFile);
