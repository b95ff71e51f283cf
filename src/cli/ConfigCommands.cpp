// moyun-cli config: reads and writes the keys of Config.ini in the program
// folder (--home), as the program's windows do. Protected keys (PassWord,
// NetPassword) are written sealed; their value comes from MOYUN_CONFIG_SECRET
// or is asked on the terminal, and is never printed.

#include "cli/CliCommand.h"

#include "platform/ConfigKeys.h"

#include <optional>

namespace {

std::optional<ConfigKey> keyNamed(const QString &name)
{
    for (int k = int(ConfigKey::DefaultUserName); k <= int(ConfigKey::LastBackupDate); ++k) {
        const auto key = ConfigKey(k);
        if (name.compare(QString::fromLatin1(configKeyInfo(key).name), Qt::CaseInsensitive) == 0)
            return key;
    }
    return std::nullopt;
}

int usage(CliContext &context)
{
    context.err << "usage: moyun-cli config list | get KEY | set KEY [VALUE]\n";
    context.err.flush();
    return kExitUsage;
}

int runConfig(CliContext &context, const QStringList &arguments)
{
    if (arguments.isEmpty())
        return usage(context);
    const QString action = arguments.first();
    if (action == QStringLiteral("list") && arguments.size() == 1) {
        for (int k = int(ConfigKey::DefaultUserName); k <= int(ConfigKey::LastBackupDate); ++k) {
            const ConfigKeyInfo &info = configKeyInfo(ConfigKey(k));
            context.out << info.section << '\t' << info.name << '\n';
        }
        context.out.flush();
        return kExitOk;
    }
    if (arguments.size() < 2)
        return usage(context);
    const auto key = keyNamed(arguments.at(1));
    if (!key) {
        context.err << "moyun-cli config: no such key: " << arguments.at(1) << '\n';
        context.err.flush();
        return kExitUsage;
    }
    const ConfigType type = configKeyInfo(*key).type;
    if (action == QStringLiteral("get") && arguments.size() == 2) {
        if (type == ConfigType::Secret) {
            // A protected value is only told to be there, never shown.
            context.out << (Config::secret(*key).isEmpty() ? "(empty)" : "(set)") << '\n';
        } else if (type == ConfigType::Flag) {
            context.out << (Config::flag(*key) ? "1" : "0") << '\n';
        } else {
            context.out << Config::text(*key) << '\n';
        }
        context.out.flush();
        return kExitOk;
    }
    if (action != QStringLiteral("set"))
        return usage(context);
    QString error;
    bool ok = false;
    if (type == ConfigType::Secret) {
        if (arguments.size() != 2)
            return usage(context); // a secret never travels on the command line
        ok = Config::setSecret(*key, context.password("MOYUN_CONFIG_SECRET", QStringLiteral("value: ")), &error);
    } else {
        if (arguments.size() != 3)
            return usage(context);
        const QString value = arguments.at(2);
        if (type == ConfigType::Flag)
            ok = Config::setFlag(
                *key, value == QStringLiteral("1") || value.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0,
                &error);
        else
            ok = Config::setText(*key, value, &error);
    }
    if (!ok) {
        context.err << "moyun-cli config: " << error << '\n';
        context.err.flush();
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace

MOYUN_CLI_COMMAND("config",
                  "list | get KEY | set KEY [VALUE]  read or write a key of Config.ini; PassWord and NetPassword "
                  "are written sealed from MOYUN_CONFIG_SECRET (or asked), never printed",
                  runConfig);
