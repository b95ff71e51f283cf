#pragma once

#include <QString>
#include <QStringList>

// Desktop integration helpers, in their freedesktop.org form: shortcuts are
// "墨云.desktop" entries, the start-up folder is the user's autostart folder,
// the machine-wide run entry is an entry in the system autostart folder.
//
//   QuickLaunchFolder      $XDG_DATA_HOME/applications/   (the application menu)
//   CommonDesktopFolder    the desktop folder (XDG user dirs)
//   CommonStartupFolder    $XDG_CONFIG_HOME/autostart/
//   MachineAutostartFolder the first of $XDG_CONFIG_DIRS (/etc/xdg) + /autostart/
// Every folder comes with a trailing '/', or empty when it cannot be named.

QString QuickLaunchFolder();
QString CommonDesktopFolder();
QString CommonStartupFolder();
QString MachineAutostartFolder();

// "墨云.desktop": the file name of every shortcut of the program.
QString ShortcutFileName();

// True when the shortcut file exists; otherwise true when the machine-wide
// autostart entry "墨云.desktop" exists and starts exactly the running
// executable.
bool IsAutoRunSet(const QString &shortcutFile);

// Writes a desktop entry starting the target (quoted) with the arguments in
// the target's folder, named and described by the description, replacing an
// existing file. The name must end in ".desktop" (any case), else it fails
// with "快捷方式的扩展名必须是'DESKTOP'!". Missing folders are made.
bool CreateShortcut(const QString &target, const QString &arguments, const QString &shortcutFile,
                    const QString &description, QString *error = nullptr);

// The program of a desktop entry's Exec line, unquoted ("" when there is none).
QString DesktopEntryExec(const QString &entryFile);

// Starts the program and runs the event loop until it ends (or the
// application quits). Returns its exit code, or -1 when it could not be
// started or did not end normally.
int RunAndWait(const QString &program, const QStringList &arguments = {});

// Runs a command line (program and arguments, quoted as a shell would) and
// blocks until it ends. Returns its exit code, or 0 when it could not be
// started. The show mode has no meaning on this platform.
int RunCommandAndWait(const QString &commandLine, int showMode = 1);

// Resolves a host name; on success address holds its first IPv4 address in
// dotted decimal form. A lookup that takes longer than the time-out fails.
bool ResolveHostAddress(const QString &host, QString &address, int timeoutMs = 5000);
