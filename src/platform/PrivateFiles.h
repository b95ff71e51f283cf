#pragma once

#include <QString>

// The files of the program folder hold the contacts and the message history,
// and the database key is the same in every install: whoever can read the
// files can read them. So the folder and its data files are for the user
// alone, 0700 and 0600, whatever the umask, and every write that replaces a
// file (a rename over it) sets the mode again.

// Sets a file to 0600 (read and write for its owner only); false on failure.
bool MakeFilePrivate(const QString &file);
// Creates the folder and any missing parent, each new one 0700, and sets the
// folder itself to 0700; false when it cannot be made or set so.
bool MakePrivateFolder(const QString &folder);
