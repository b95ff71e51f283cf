#pragma once

#include "app/FileDownload.h"
#include "app/UpdateManifest.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The updater's work without a window: fetching the manifest, choosing the
// newer files, and putting each in place. The window and `moyun-cli update`
// both run it.
//
// Files land only inside the program folder. A program or a library (the
// main program, a *.so* file, a file that is or becomes executable) is put
// in place only when its detached signature verifies against the publisher
// key. The main program is never written over: it waits beside it as
// NAME.tmp until the replacement script (or the caller) moves it there.

namespace UpdateStates {
inline constexpr const char *NotDownloaded = "未下载";
inline constexpr const char *Downloading = "下载中";
inline constexpr const char *Done = "完成";
inline constexpr const char *Failed = "失败";
} // namespace UpdateStates

// The file name of MoYun's main program.
inline constexpr const char *kMainProgramName = "moyun";

struct UpdateContext {
    QString programFolder;   // with a trailing '/'
    QString mainProgramName; // the main program's file name, e.g. "moyun"
    // The installed main program that an update replaces; it can be
    // replaced only when it lies in the program folder, which is writable.
    QString mainProgramFile;
    QByteArray publisherKey;
    int stallTimeoutMs = DownloadOptions().stallTimeoutMs;

    // For the running program: AppPath, its own executable and the build's key.
    static UpdateContext forRunningProgram();

    QString manifestFile() const;
    QString updateIni() const;
    QString stagedMainProgram() const; // programFolder + mainProgramName + ".tmp"
};

struct UpdateTarget {
    QString file;  // the full path inside the program folder; empty when refused
    QString error; // why the name is refused
};
// The file a manifest name stands for. Refused: an empty or absolute name,
// one holding "..", one whose folder leads out of the program folder through
// a link, and the program's own state files (database, settings, the
// updater's files). "\" separates folders as "/" does.
UpdateTarget ResolveUpdateTarget(const QString &programFolder, const QString &name);

// True when the main program can be replaced where it is installed.
bool CanReplaceMainProgram(const UpdateContext &context);

struct UpdateOutcome {
    bool done = false;
    QString reason;                 // of a failure, for the user
    bool packageManager = false;    // the main program is installed by the package manager
    bool mainProgramStaged = false; // the new main program waits as stagedMainProgram()
};

// Why the main program is not updated here: it lies outside the writable
// program folder, as an installed package's does; the package manager
// updates it.
QString PackageManagerNotice(const QString &mainProgramFile);

// Downloads one entry and puts it in place; on success the entry's date is
// recorded in update.ini.
UpdateOutcome InstallUpdateEntry(const UpdateContext &context, const UpdateEntry &entry,
                                 const DownloadOptions &options = {});

// Fetches the manifest into the program folder: false with the reason.
bool FetchManifest(const UpdateContext &context, const QString &url, QString *error,
                   const DownloadOptions &options = {});
// The entries of the fetched manifest that are newer than installed; the
// manifest is deleted afterwards.
QList<UpdateEntry> TakeNewerEntries(const UpdateContext &context);

// Writes the replacement script into the program folder: once the process
// `pid` has ended it moves newFile over exe and deletes itself. It does not
// start the program again.
bool WriteReplaceScript(const QString &programFolder, const QString &exe, const QString &newFile, qint64 pid,
                        QString *error = nullptr);
// Starts the script detached, at idle priority, without waiting.
bool StartReplaceScript(const QString &programFolder);
