#include "app/Updater.h"

#include "app/UpdateSignature.h"
#include "platform/AppPath.h"
#include "platform/PrivateFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Files of the program's own state that no download may replace: the
// user's database and settings, and the updater's own files.
const char *const kProtectedNames[] = {
    "MoYun.mdb",  "MoYun.mdb-wal",         "MoYun.mdb-shm",       "MoYun.mdb.bak",
    "Config.ini", UpdateFiles::LocalState, UpdateFiles::Manifest, UpdateFiles::ReplaceScript};

// Attempts of the script to move the new program in place, a second apart.
constexpr int kScriptMoveAttempts = 60;

UpdateTarget refused(const QString &reason)
{
    return {QString(), reason};
}

bool inside(const QString &root, const QString &path)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// True when the existing path (a folder or a file, maybe a link) resolves
// to a place inside root.
bool resolvesInside(const QString &root, const QFileInfo &info)
{
    const QString canonical = info.canonicalFilePath();
    return !canonical.isEmpty() && inside(root, canonical);
}

bool isProgramOrLibrary(const UpdateEntry &entry, const QString &target, const QString &download)
{
    static const QRegularExpression library(QStringLiteral("\\.so(\\.|$)"));
    if (entry.isMainProgram || library.match(QFileInfo(target).fileName()).hasMatch())
        return true;
    const QFileInfo installed(target);
    if (installed.exists() && (installed.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
        return true;
    // A new program (a binary or a script) would be made executable.
    QFile file(download);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QByteArray head = file.read(4);
    return head.startsWith("\x7f"
                           "ELF") ||
           head.startsWith("#!");
}

bool fetchSignature(const UpdateEntry &entry, const DownloadOptions &options, QByteArray *signature, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    DownloadOptions quiet;
    quiet.stallTimeoutMs = options.stallTimeoutMs;
    QString reason;
    if (!DownloadInto(QUrl(entry.url + QStringLiteral(".sig")), buffer, quiet, &reason, kMaxSignatureFileBytes)) {
        *error = QStringLiteral("没有取得签名：%1").arg(reason);
        return false;
    }
    *signature = SignatureFromFileContent(buffer.data());
    return true;
}

QByteArray shellQuoted(const QString &path)
{
    QByteArray bytes = QFile::encodeName(path);
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

} // namespace

UpdateContext UpdateContext::forRunningProgram()
{
    UpdateContext context;
    context.programFolder = AppPath();
    const QString executable = QCoreApplication::applicationFilePath();
    context.mainProgramName = QFileInfo(executable).fileName();
    context.mainProgramFile = executable;
    context.publisherKey = BuildPublisherKey();
    return context;
}

QString UpdateContext::manifestFile() const
{
    return programFolder + QString::fromLatin1(UpdateFiles::Manifest);
}

QString UpdateContext::updateIni() const
{
    return programFolder + QString::fromLatin1(UpdateFiles::LocalState);
}

QString UpdateContext::stagedMainProgram() const
{
    return programFolder + mainProgramName + QString::fromLatin1(UpdateFiles::StagedSuffix);
}

UpdateTarget ResolveUpdateTarget(const QString &programFolder, const QString &name)
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.trimmed().isEmpty())
        return refused(QStringLiteral("文件名为空"));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.startsWith(QLatin1Char('/')) || drive.match(relative).hasMatch())
        return refused(QStringLiteral("文件名“%1”是绝对路径").arg(name));
    QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")))
        return refused(QStringLiteral("文件名“%1”含有“..”").arg(name));
    parts.removeAll(QStringLiteral("."));
    if (parts.isEmpty())
        return refused(QStringLiteral("文件名“%1”不是文件").arg(name));
    const QString cleaned = parts.join(QLatin1Char('/'));
    for (const char *own : kProtectedNames)
        if (cleaned.compare(QString::fromLatin1(own), Qt::CaseInsensitive) == 0)
            return refused(QStringLiteral("“%1”是墨云自己的文件，不能由升级替换").arg(name));

    const QString root = QFileInfo(programFolder).canonicalFilePath();
    if (root.isEmpty())
        return refused(QStringLiteral("程序文件夹 %1 不存在").arg(programFolder));
    // Every folder on the way that exists must stay inside the program
    // folder; the missing ones are made inside the last one that exists.
    QString folder = root;
    for (int i = 0; i + 1 < parts.size(); ++i) {
        folder += QLatin1Char('/') + parts.at(i);
        const QFileInfo step(folder);
        if (!step.exists() && !step.isSymLink())
            break;
        if (!resolvesInside(root, step) || !step.isDir())
            return refused(QStringLiteral("文件名“%1”经由链接指向程序文件夹以外").arg(name));
    }
    const QString file = root + QLatin1Char('/') + cleaned;
    const QFileInfo target(file);
    if (target.isSymLink() && !resolvesInside(root, target))
        return refused(QStringLiteral("文件名“%1”经由链接指向程序文件夹以外").arg(name));
    if (target.isDir())
        return refused(QStringLiteral("“%1”是一个文件夹").arg(name));
    return {file, QString()};
}

bool CanReplaceMainProgram(const UpdateContext &context)
{
    const QFileInfo program(context.mainProgramFile);
    const QString folder = QFileInfo(context.programFolder).canonicalFilePath();
    return program.isFile() && !folder.isEmpty() && QFileInfo(program.absolutePath()).canonicalFilePath() == folder &&
           QFileInfo(folder).isWritable();
}

QString PackageManagerNotice(const QString &mainProgramFile)
{
    return QStringLiteral("墨云主程序 %1 不在可写的程序文件夹中，不能在这里升级。由软件包安装的墨云由软件包管理器更新"
                          "（例如 sudo apt upgrade）。")
        .arg(mainProgramFile);
}

UpdateOutcome InstallUpdateEntry(const UpdateContext &context, const UpdateEntry &entry, const DownloadOptions &options)
{
    UpdateOutcome outcome;
    auto failed = [&outcome](const QString &reason) {
        outcome.reason = reason;
        return outcome;
    };
    if (entry.isMainProgram && !CanReplaceMainProgram(context)) {
        outcome.packageManager = true;
        return failed(PackageManagerNotice(context.mainProgramFile));
    }
    const UpdateTarget target = ResolveUpdateTarget(context.programFolder, entry.name);
    if (target.file.isEmpty())
        return failed(target.error);
    const QString destination = entry.isMainProgram ? context.stagedMainProgram() : target.file;

    DownloadOptions download = options;
    download.stallTimeoutMs = context.stallTimeoutMs;
    StagedDownload staged;
    QString error;
    if (!staged.fetch(QUrl(entry.url), destination, download, &error))
        return failed(error);
    const bool program = isProgramOrLibrary(entry, target.file, staged.stagedFile());
    if (program) {
        QByteArray signature;
        if (!fetchSignature(entry, download, &signature, &error) ||
            !VerifyFileSignature(staged.stagedFile(), signature, context.publisherKey, &error))
            return failed(error);
    }
    if (!staged.commit(destination, program ? PrivateProgramMode() : PrivateDataFileMode(), &error))
        return failed(error);
    if (!RecordInstalledDate(context.updateIni(), entry.name, entry.date, &error)) {
        // Without its date the file would count as old; a main program
        // waiting for its script is taken back.
        if (entry.isMainProgram)
            QFile::remove(destination);
        return failed(QStringLiteral("不能记录发布日期：%1").arg(error));
    }
    outcome.done = true;
    outcome.mainProgramStaged = entry.isMainProgram;
    return outcome;
}

bool FetchManifest(const UpdateContext &context, const QString &url, QString *error, const DownloadOptions &options)
{
    DownloadOptions download = options;
    download.stallTimeoutMs = context.stallTimeoutMs;
    return DownloadFile(QUrl(url), context.manifestFile(), download, error);
}

QList<UpdateEntry> TakeNewerEntries(const UpdateContext &context)
{
    const QList<UpdateEntry> entries =
        ReadManifest(context.manifestFile(), context.mainProgramName, QDate::currentDate());
    DeleteManifest(context.manifestFile());
    return NewerThanInstalled(entries, context.updateIni());
}

bool WriteReplaceScript(const QString &programFolder, const QString &exe, const QString &newFile, qint64 pid,
                        QString *error)
{
    QByteArray script = "#!/bin/sh\n"
                        "# Puts the new program in place once the running one has ended, then deletes itself.\n";
    if (pid > 0)
        script += "while kill -0 " + QByteArray::number(pid) + " 2>/dev/null; do sleep 0.5; done\n";
    const QByteArray from = shellQuoted(newFile);
    script += "tries=0\n"
              "while [ -e " +
              from +
              " ]; do\n"
              "    mv -f -- " +
              from + ' ' + shellQuoted(exe) +
              " && break\n"
              "    tries=$((tries + 1))\n"
              "    [ \"$tries\" -lt " +
              QByteArray::number(kScriptMoveAttempts) +
              " ] || break\n"
              "    sleep 1\n"
              "done\n"
              "\n"
              "rm -f -- \"$0\"\n";
    QSaveFile file(programFolder + QString::fromLatin1(UpdateFiles::ReplaceScript));
    if (!file.open(QIODevice::WriteOnly) || file.write(script) != script.size() || !file.commit() ||
        !QFile::setPermissions(file.fileName(), PrivateProgramMode())) {
        if (error)
            *error = QStringLiteral("不能写入 %1：%2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool StartReplaceScript(const QString &programFolder)
{
    const QString script = programFolder + QString::fromLatin1(UpdateFiles::ReplaceScript);
    QProcess process;
    const QString nice = QStringLiteral("/usr/bin/nice");
    if (QFileInfo(nice).isExecutable()) {
        process.setProgram(nice);
        process.setArguments({QStringLiteral("-n"), QStringLiteral("19"), QStringLiteral("/bin/sh"), script});
    } else {
        process.setProgram(QStringLiteral("/bin/sh"));
        process.setArguments({script});
    }
    process.setWorkingDirectory(programFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}
