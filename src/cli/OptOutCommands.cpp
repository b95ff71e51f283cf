// moyun-cli's opt-out list on the database of --home:
//   optout [list]           the listed numbers, one "number<TAB>time<TAB>message" line each, newest first
//   optout add NUMBER       lists a number by hand
//   optout remove NUMBER    takes a number off
//   optout import FILE      lists the numbers of a text file, one a line
//   optout export FILE      writes the list as "number;time;message" lines
// add, remove, import and export answer with a result= line: 0 done, 1 not
// done (add: no number or listed already; remove: not listed). Exit status:
// 0 when done, 1 when not done or failed, 64 for a usage error.

#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "sending/OptOut.h"

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

constexpr const char *kCommand = "optout";

QString now()
{
    return Clock::system().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

int answer(CliContext &context, bool done, const QString &pairs, const QString &message = QString())
{
    context.out << "result=" << (done ? 0 : 1) << ' ' << pairs << '\n';
    if (!message.isEmpty())
        context.out << message << '\n';
    context.out.flush();
    return done ? kExitOk : kExitFailure;
}

int list(CliContext &context, Database &db)
{
    for (const OptOutEntry &entry : OptOutEntries(db)) {
        QString line = entry.number + QLatin1Char('\t') + entry.time + QLatin1Char('\t');
        CliOutput::appendCell(line, entry.message);
        context.out << line << '\n';
    }
    context.out.flush();
    return kExitOk;
}

int runOptOut(CliContext &context, const QStringList &arguments)
{
    const QString action = arguments.value(0, QStringLiteral("list"));
    const bool withValue = action != QLatin1String("list");
    if (action != QLatin1String("list") && action != QLatin1String("add") && action != QLatin1String("remove") &&
        action != QLatin1String("import") && action != QLatin1String("export"))
        return usage(context, kCommand, QStringLiteral("unknown action ") + action);
    if (arguments.size() != (withValue ? 2 : qsizetype(arguments.isEmpty() ? 0 : 1)))
        return usage(context, kCommand,
                     QStringLiteral("usage: optout [list | add NUMBER | remove NUMBER | "
                                    "import FILE | export FILE]"));
    const QString value = arguments.value(1);

    AppDatabase database;
    if (!OpenCliDatabase(context, kCommand, database))
        return kExitFailure;
    Database &db = database.connection();
    try {
        if (action == QLatin1String("list"))
            return list(context, db);
        if (action == QLatin1String("add")) {
            OptOutRefusal refusal = OptOutRefusal::None;
            const bool added = AddOptOut(db, value, now(), &refusal);
            return answer(context, added, QStringLiteral("number=") + quoted(OptOutNumber(value)),
                          OptOutRefusalMessage(value, refusal));
        }
        if (action == QLatin1String("remove")) {
            const bool removed = RemoveOptOut(db, value);
            return answer(context, removed, QStringLiteral("number=") + quoted(OptOutNumber(value)),
                          removed ? QString() : QStringLiteral("这个号码不在退订名单中。"));
        }
        if (action == QLatin1String("import")) {
            const OptOutImportResult imported = ImportOptOutFile(db, value, now());
            if (!imported.ok)
                return fail(context, kCommand,
                            QStringLiteral("cannot read ") + value + QStringLiteral(": ") + imported.error);
            return answer(context, true,
                          QStringLiteral("added=%1 listed=%2 not-numbers=%3")
                              .arg(imported.added)
                              .arg(imported.listed)
                              .arg(imported.notNumbers));
        }
        QString error;
        const int written = ExportOptOutFile(db, value, &error);
        if (written < 0)
            return fail(context, kCommand, QStringLiteral("cannot write ") + value + QStringLiteral(": ") + error);
        return answer(context, true, QStringLiteral("numbers=") + QString::number(written));
    } catch (const DbError &e) {
        return fail(context, kCommand, e.message());
    }
}

} // namespace

MOYUN_CLI_COMMAND("optout", "[list | add NUMBER | remove NUMBER | import FILE | export FILE]  the opt-out list",
                  runOptOut);
