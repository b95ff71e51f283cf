// moyun-cli update: the updater's check and download without its window, on
// the program folder of --home. One line per file the manifest lists as
// newer: its name and 完成, or 失败 and the reason, tab-separated.

#include "cli/CliCommand.h"

#include "app/UpdateSignature.h"
#include "app/Updater.h"
#include "platform/AppPath.h"

#include <QFile>

#include <cstdio>

namespace {

int runUpdate(CliContext &context, const QStringList &given)
{
    QStringList arguments = given;
    UpdateContext update;
    update.programFolder = AppPath();
    update.mainProgramName = QString::fromLatin1(kMainProgramName);
    update.mainProgramFile = update.programFolder + update.mainProgramName;
    update.publisherKey = BuildPublisherKey();
    QString keyHex;
    QString seconds;
    bool missing = false;
    if (CliArgs::take(arguments, QStringLiteral("--publisher-key"), &keyHex, &missing)) {
        update.publisherKey = PublisherKeyFromHex(keyHex);
        if (update.publisherKey.isEmpty())
            return CliOutput::usage(context, "update", QStringLiteral("--publisher-key takes 64 hexadecimal digits"));
    }
    if (CliArgs::take(arguments, QStringLiteral("--timeout"), &seconds, &missing)) {
        bool ok = false;
        update.stallTimeoutMs = int(seconds.toDouble(&ok) * 1000);
        if (!ok || update.stallTimeoutMs <= 0)
            return CliOutput::usage(context, "update", QStringLiteral("--timeout takes a number of seconds"));
    }
    if (missing || arguments.size() != 1)
        return CliOutput::usage(context, "update", QStringLiteral("expected one manifest address"));

    QString error;
    if (!FetchManifest(update, arguments.first(), &error))
        return CliOutput::fail(context, "update", QStringLiteral("检测升级文件失败! %1").arg(error));
    bool allDone = true;
    for (const UpdateEntry &entry : TakeNewerEntries(update)) {
        UpdateOutcome outcome = InstallUpdateEntry(update, entry);
        // Without a window to wait for, the new main program goes in place
        // at once: a running copy keeps the file it was started from.
        if (outcome.mainProgramStaged && std::rename(QFile::encodeName(update.stagedMainProgram()).constData(),
                                                     QFile::encodeName(update.mainProgramFile).constData()) != 0) {
            outcome.done = false;
            outcome.reason = QStringLiteral("不能替换 %1").arg(update.mainProgramFile);
        }
        QString line = CliOutput::escapeCell(entry.name) + QLatin1Char('\t') +
                       QString::fromUtf8(outcome.done ? UpdateStates::Done : UpdateStates::Failed);
        if (!outcome.done)
            line += QLatin1Char('\t') + CliOutput::escapeCell(outcome.reason);
        context.out << line << '\n';
        allDone = allDone && outcome.done;
    }
    context.out.flush();
    return allDone ? kExitOk : kExitFailure;
}

} // namespace

MOYUN_CLI_COMMAND("update",
                  "MANIFEST_URL [--publisher-key HEX] [--timeout SECONDS]  fetch the update manifest and every newer "
                  "file into the program folder; programs and libraries only with a valid signature (of the build's "
                  "publisher key, or HEX); one line per file: name, 完成 or 失败 and the reason",
                  runUpdate);
