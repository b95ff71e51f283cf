#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"

bool OpenCliDatabase(CliContext &context, const char *command, AppDatabase &database)
{
    QString error;
    if (database.open(&error))
        return true;
    CliOutput::fail(context, command, QStringLiteral("cannot open ") + database.file() + QStringLiteral(": ") + error);
    return false;
}
