#pragma once

#include "cli/CliCommand.h"

// "receive --store": fetches the waiting messages into the inbox of the
// database of --home (the plain "receive" prints them).
int RunReceiveStore(CliContext &context, const QStringList &arguments);
