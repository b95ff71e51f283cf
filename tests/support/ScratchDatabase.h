#pragma once

#include "support/ScratchHome.h"

#include "BuildSettings.h"
#include "platform/db/Database.h"

#include <QDebug>

// Opens the copy of the shipped database in a scratch program folder with
// the build's key; says why on the test's output when it cannot.
inline bool OpenScratchDatabase(const ScratchHome &home, Database &db)
{
    QString error;
    if (db.open(home.file(QStringLiteral("MoYun.mdb")), QByteArray(BuildSettings::DatabasePassword),
                Database::OpenMode::Existing, &error))
        return true;
    qWarning() << "database:" << error;
    return false;
}
