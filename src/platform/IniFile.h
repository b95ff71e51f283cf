#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Windows-style INI files (Config.ini, systemv.dll, the updater's files).
// Section and key names match without regard to case; the first matching
// section and key win, as on Windows. Every call opens the file, reads or
// writes one key, and closes it again: there is no cache, so a value written
// anywhere is seen by the next read everywhere.
//
// Files are read as UTF-16 when they start with its byte-order mark, else as
// UTF-8 or GBK (TextCodec::decodeUtf8OrGbk), and written with CRLF line ends
// in the encoding they were found in: a UTF-16 file stays UTF-16 (as on
// Windows), a file saved as UTF-8 stays UTF-8 (so the editor it came from
// still shows it right); new files and GBK or ASCII ones are written in GBK.
// A write replaces the file atomically: a crash leaves the old file or the
// new one, never a mix.

// Only a regular file of at most this size is read; any other file reads as
// empty (every key at its default) and is never replaced by a write.
constexpr qint64 kMaxIniFileBytes = 4 * 1024 * 1024;
// Why the file is not read, as a message for the user (a FIFO, a device, a
// file beyond the bound, no permission); empty when it is read or missing.
QString IniFileProblem(const QString &file);

QString ReadIniString(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
// Returns false (and the reason in *error) when the file could not be written;
// the old file is then left as it was.
bool WriteIniString(const QString &file, const QString &section, const QString &key, const QString &value,
                    QString *error = nullptr);

// Booleans are stored as "1"/"0"; any non-zero whole number reads as true, and
// a missing key or a value that is not a whole number reads as the default.
bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool defaultValue);
bool WriteIniBool(const QString &file, const QString &section, const QString &key, bool value,
                  QString *error = nullptr);

// A whole number; anything else reads as the default.
int ReadIniInt(const QString &file, const QString &section, const QString &key, int defaultValue);

// Dates are written as yyyy-MM-dd; reading also accepts the locale's short
// format. A value that is no date reads as the default.
QDate ReadIniDate(const QString &file, const QString &section, const QString &key, const QDate &defaultValue);
bool WriteIniDate(const QString &file, const QString &section, const QString &key, const QDate &value,
                  QString *error = nullptr);

// The names of the file's sections in file order, each once.
QStringList IniSections(const QString &file);
// The keys of one section in file order, each once.
QStringList IniKeys(const QString &file, const QString &section);

// Parses a stored date: ISO first, then the locale's short format. A two-digit
// year is not accepted (it cannot be told apart from another century).
QDate ParseStoredDate(const QString &text);
