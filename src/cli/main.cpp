// moyun-cli: the companion command-line tool; scripts and cron jobs use MoYun
// through it. It links only the core libraries.

#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

bool CliRegistry::add(const CliCommand &command)
{
    auto &table = const_cast<std::vector<CliCommand> &>(commands());
    table.push_back(command);
    return true;
}

const std::vector<CliCommand> &CliRegistry::commands()
{
    static std::vector<CliCommand> table;
    return table;
}

bool CliArgs::take(QStringList &arguments, const QString &name, QString *value, bool *missingValue)
{
    const int at = int(arguments.indexOf(name));
    if (at < 0)
        return false;
    if (at + 1 >= arguments.size()) {
        if (missingValue)
            *missingValue = true;
        arguments.removeAt(at);
        return false;
    }
    *value = arguments.at(at + 1);
    arguments.remove(at, 2);
    return true;
}

bool CliArgs::takeFlag(QStringList &arguments, const QString &name)
{
    return arguments.removeAll(name) > 0;
}

QString CliContext::password(const char *variable, const QString &prompt) const
{
    if (qEnvironmentVariableIsSet(variable))
        return qEnvironmentVariable(variable);
    if (!isatty(STDIN_FILENO))
        return {};
    err << prompt << Qt::flush;
    termios saved{};
    tcgetattr(STDIN_FILENO, &saved);
    termios silent = saved;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    char line[512] = {};
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    err << "\n" << Qt::flush;
    if (!read)
        return {};
    return QString::fromLocal8Bit(line).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
}

QString CliOutput::quoted(const QString &value)
{
    static const QRegularExpression plain(QStringLiteral("^[^\\s\"\\\\]*$"));
    if (plain.match(value).hasMatch())
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString CliOutput::escapeCell(QStringView cell)
{
    QString out;
    appendCell(out, cell);
    return out;
}

void CliOutput::appendCell(QString &line, QStringView cell)
{
    // The runs between the characters to escape are appended whole.
    qsizetype start = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const char *escape = nullptr;
        switch (cell[i].unicode()) {
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        case '\\':
            escape = "\\\\";
            break;
        default:
            continue;
        }
        line += cell.mid(start, i - start);
        line += QLatin1String(escape);
        start = i + 1;
    }
    line += cell.mid(start);
}

int CliOutput::usage(CliContext &context, const char *command, const QString &message)
{
    context.err << "moyun-cli " << command << ": " << message << '\n';
    context.err.flush();
    return kExitUsage;
}

int CliOutput::fail(CliContext &context, const char *command, const QString &message)
{
    context.err << "moyun-cli " << command << ": " << message << '\n';
    context.err.flush();
    return kExitFailure;
}

namespace {

void printUsage(QTextStream &stream)
{
    stream << "usage: moyun-cli [--home DIR] [--gateway HOST:PORT] [--socks5 HOST:PORT] [--proxy-user NAME]\n"
              "                 [--account NAME] COMMAND [ARGUMENTS]\n"
              "Passwords come from MOYUN_PASSWORD, MOYUN_PROXY_PASSWORD and MOYUN_NEW_PASSWORD,\n"
              "else they are asked on the terminal.\n\ncommands:\n";
    auto commands = CliRegistry::commands();
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand &a, const CliCommand &b) { return qstrcmp(a.name, b.name) < 0; });
    for (const CliCommand &command : commands)
        stream << "  " << command.name << ' ' << command.usage << '\n';
    stream.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    CliContext context{{}, {}, {}, {}, {}, out, err};

    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help")) ||
        arguments.contains(QStringLiteral("-h"))) {
        printUsage(arguments.isEmpty() ? err : out);
        return arguments.isEmpty() ? kExitUsage : kExitOk;
    }

    // Global options come before the command.
    const QStringList globals = {QStringLiteral("--home"), QStringLiteral("--gateway"), QStringLiteral("--socks5"),
                                 QStringLiteral("--proxy-user"), QStringLiteral("--account")};
    QString *targets[] = {&context.home, &context.gateway, &context.socks5, &context.proxyUser, &context.account};
    while (!arguments.isEmpty() && arguments.constFirst().startsWith(QLatin1String("--"))) {
        const int which = int(globals.indexOf(arguments.constFirst()));
        if (which < 0 || arguments.size() < 2) {
            err << "moyun-cli: unknown or incomplete option " << arguments.constFirst() << '\n';
            return kExitUsage;
        }
        *targets[which] = arguments.at(1);
        arguments.remove(0, 2);
    }
    if (!context.home.isEmpty())
        qputenv("MOYUN_HOME", context.home.toLocal8Bit());
    if (arguments.isEmpty()) {
        printUsage(err);
        return kExitUsage;
    }

    const QString name = arguments.takeFirst();
    for (const CliCommand &command : CliRegistry::commands())
        if (name == QLatin1String(command.name))
            return command.run(context, arguments);
    err << "moyun-cli: unknown command " << name << '\n';
    printUsage(err);
    return kExitUsage;
}
