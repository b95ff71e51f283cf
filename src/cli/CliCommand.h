#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <vector>

// Exit statuses shared by every command.
enum CliExit {
    kExitOk = 0,
    kExitFailure = 1,      // the work failed (a failed exchange, a file that cannot be read)
    kExitGatewayCode = 2,  // the gateway answered with a code other than 0
    kExitAccountState = 3, // login: accepted, but the account state keeps the user out (disabled, ...)
    kExitUsage = 64,
};

// What every command gets: the global options and the output streams.
struct CliContext {
    QString home;      // --home, also exported as MOYUN_HOME
    QString gateway;   // --gateway HOST:PORT
    QString socks5;    // --socks5 HOST:PORT
    QString proxyUser; // --proxy-user NAME
    QString account;   // --account NAME
    QTextStream &out;
    QTextStream &err;

    // A password from the environment variable, else asked on the terminal
    // without echo; empty when there is neither.
    QString password(const char *variable, const QString &prompt) const;
};

using CliHandler = int (*)(CliContext &context, const QStringList &arguments);

struct CliCommand {
    const char *name;
    const char *usage;
    CliHandler run;
};

// The table of commands; each command file adds its own with MOYUN_CLI_COMMAND.
class CliRegistry
{
public:
    static bool add(const CliCommand &command);
    static const std::vector<CliCommand> &commands();
};

#define MOYUN_CLI_CONCAT_(a, b) a##b
#define MOYUN_CLI_CONCAT(a, b) MOYUN_CLI_CONCAT_(a, b)
#define MOYUN_CLI_COMMAND(name, usage, handler)                                                                        \
    static const bool MOYUN_CLI_CONCAT(registered_, __LINE__) = CliRegistry::add({name, usage, handler})

// Small helpers for parsing a command's own options.
namespace CliArgs {
// Takes "--name VALUE" out of arguments; false when absent, and a usage
// error is flagged in *missingValue when the value is missing.
bool take(QStringList &arguments, const QString &name, QString *value, bool *missingValue = nullptr);
// Takes "--name" out of arguments.
bool takeFlag(QStringList &arguments, const QString &name);
} // namespace CliArgs

// Output conventions shared by the commands.
namespace CliOutput {
// A value of a key=value line as it is, unless it holds a space, a quote or
// a backslash; then quoted, with \" and \\ inside (line breaks as \n, \r).
QString quoted(const QString &value);
// A cell of a tab-separated line: tabs and line breaks as \t, \n and \r, a
// backslash as \\, so that every row stays one line.
QString escapeCell(QStringView cell);
// The same, appended to a line being built.
void appendCell(QString &line, QStringView cell);
// "moyun-cli COMMAND: message" on stderr; the exit status kExitUsage or
// kExitFailure.
int usage(CliContext &context, const char *command, const QString &message);
int fail(CliContext &context, const char *command, const QString &message);
} // namespace CliOutput
