#pragma once

#include <QString>

// The program folder, with a trailing '/': every file of the program is
// addressed relative to it.
//  - $MOYUN_HOME when set (tests and the demo always set it);
//  - else the executable's folder when it holds MoYun.mdb and is writable
//    (a portable install, such as the build's bin/);
//  - else $XDG_DATA_HOME/MoYun/, seeded on first use from the install's
//    share/moyun folder.
QString AppPath();

// The folder the executable was started from, with a trailing '/'.
QString ExecutableFolder();

// Joins AppPath() and a file name relative to it.
QString AppFile(const QString &name);
