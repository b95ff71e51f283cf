#pragma once

#include "cli/CliCommand.h"

class AppDatabase;

// Opens the program's database of --home for a command; on failure says why
// on stderr ("moyun-cli COMMAND: cannot open FILE: ...") and returns false.
bool OpenCliDatabase(CliContext &context, const char *command, AppDatabase &database);
