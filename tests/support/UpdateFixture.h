#pragma once

#include "app/FileDownload.h"
#include "app/Updater.h"

#include <QFile>

// The updater's context for a scratch program folder that holds an
// installed main program "moyun" (its content "old program"), accepting the
// given publisher key. Empty programFolder when the program could not be written.
inline UpdateContext ScratchUpdateContext(const QString &folder, const QByteArray &publisherKey, int stallTimeoutMs)
{
    UpdateContext context;
    context.programFolder = folder;
    context.mainProgramName = QString::fromLatin1(kMainProgramName);
    context.mainProgramFile = folder + context.mainProgramName;
    context.publisherKey = publisherKey;
    context.stallTimeoutMs = stallTimeoutMs;
    QFile program(context.mainProgramFile);
    const bool written = program.open(QIODevice::WriteOnly) && program.write("old program") == 11;
    program.close();
    if (!written || !program.setPermissions(PrivateProgramMode()))
        context.programFolder.clear();
    return context;
}
