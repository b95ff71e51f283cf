#pragma once

#include <QString>

// The installed version, as systemv.dll in the program folder holds it
// (an INI file: section SysOption, key version).
namespace ClientVersionFile {
constexpr const char *FileName = "systemv.dll";
constexpr const char *Unknown = "0.0.0.0";   // no file, or no version in it
constexpr const char *Unreadable = "error."; // the file is there but cannot be read
} // namespace ClientVersionFile

// Reads the version from the given file: "0.0.0.0" when the file or the key
// is missing or empty, "error." when the file exists but cannot be read.
QString ReadClientVersion(const QString &file);

// The main window's caption for a version: "墨云 " followed by the version.
QString MainWindowCaption(const QString &clientVersion);
