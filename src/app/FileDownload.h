#pragma once

#include <QFile>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QIODevice;
class QTemporaryFile;

// HTTP downloads of the updater. A download streams into a temporary file in
// its target's folder and replaces the target only when the body arrived
// whole, so a broken connection leaves the old file as it was. Each waits
// a bounded time for progress; a body shorter than the size the server
// announced is a failure. The event loop runs meanwhile, so a window stays
// painted.

struct DownloadOptions {
    // How long a download may go without receiving a byte.
    int stallTimeoutMs = 30000;
    // The bytes received so far and the size the server announced (-1: none).
    std::function<void(qint64 received, qint64 total)> progress;
};

// GETs the address into the device. False with the reason (in Chinese) in
// *error on any failure: no answer, an HTTP status other than success, a
// dropped connection, a stall, a short body, more than maxBytes (when not
// negative), a failed write.
bool DownloadInto(const QUrl &url, QIODevice &sink, const DownloadOptions &options, QString *error,
                  qint64 maxBytes = -1);

// A download waiting beside its target until it is put in place; removed
// unless committed.
class StagedDownload
{
public:
    StagedDownload();
    ~StagedDownload();
    StagedDownload(const StagedDownload &) = delete;
    StagedDownload &operator=(const StagedDownload &) = delete;

    // Downloads the address into a new temporary file in the folder of
    // target (made with its missing parents).
    bool fetch(const QUrl &url, const QString &target, const DownloadOptions &options, QString *error);
    QString stagedFile() const;
    // Puts the staged file in place as `destination` (in the same folder),
    // replacing what is there in one step, with the given permissions.
    bool commit(const QString &destination, QFile::Permissions permissions, QString *error);

private:
    std::unique_ptr<QTemporaryFile> m_file;
};

// The permissions of files the updater writes: data files for the user
// alone, programs also executable by the user.
QFile::Permissions PrivateDataFileMode();
QFile::Permissions PrivateProgramMode();

// DownloadFile: the address saved as the target file, replacing an existing
// one (the manifest, and files that need no signature).
bool DownloadFile(const QUrl &url, const QString &target, const DownloadOptions &options, QString *error);
