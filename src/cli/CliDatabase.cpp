#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"

#include <QFileInfo>

bool OpenCliDatabase(CliContext &context, const char *command, AppDatabase &database)
{
    QString error;
    if (database.open(&error))
        return true;
    // The engine's "unable to open database file" does not say why.
    if (!QFileInfo::exists(database.file()))
        error = QStringLiteral("there is no such file (the folder of --home holds no MoYun database)");
    CliOutput::fail(context, command, QStringLiteral("cannot open ") + database.file() + QStringLiteral(": ") + error);
    return false;
}
