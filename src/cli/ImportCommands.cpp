// moyun-cli contacts import: the contact import of the import window.
//
//   contacts import FILE [--sheet NAME] [--header yes|no] --map "SOURCE=COLUMN,..." --group ID [--skip-known]
//
// SOURCE is a column of the file as the preview names it (the header text,
// or F1, F2, ... without a header; F<n> also names the n-th column of a file
// with a header), COLUMN a column of MYN_ClientInfo that the import can fill.
// In the map a backslash makes the next character plain, for source names
// holding ",", "=" or "\". Prints the report as key=value lines after
// result=0; a refusal prints result=2 reason=... and the window's message, a
// failure result=1 and the error on stderr. Exit status 0 when imported,
// 1 when refused or failed, 64 for a usage error.

#include "cli/CliDatabase.h"
#include "cli/ContactCommands.h"

#include "app/AppDatabase.h"
#include "contacts/ContactImport.h"
#include "platform/db/Database.h"

#include <optional>

namespace {

using CliOutput::fail;
using CliOutput::usage;

const QString kUsage = QStringLiteral("usage: contacts import FILE [--sheet NAME] [--header yes|no] "
                                      "--map \"SOURCE=COLUMN,...\" --group ID [--skip-known]");

// Splits the map at unescaped commas, each entry at its last unescaped "=".
bool parseMap(const QString &text, QList<ImportMapping> *mappings)
{
    QString source;
    QString current;
    bool sawEquals = false;
    auto finish = [&]() {
        if (!sawEquals)
            return current.trimmed().isEmpty() && source.isEmpty();
        mappings->append({source, current.trimmed()});
        source.clear();
        current.clear();
        sawEquals = false;
        return true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            current += text.at(++i);
        } else if (c == QLatin1Char(',')) {
            if (!finish())
                return false;
        } else if (c == QLatin1Char('=')) {
            if (sawEquals)
                source += QLatin1Char('=') + current;
            else
                source = current;
            current.clear();
            sawEquals = true;
        } else {
            current += c;
        }
    }
    return finish() && !mappings->isEmpty();
}

// A source as the user named it: a column name of the preview, else "F<n>"
// for the n-th column; anything else stays as given, and the import then
// says the file has no such column.
QString resolveSource(const ImportPreview &preview, const QString &source)
{
    const QString wanted = source.trimmed();
    for (const ImportSourceColumn &column : preview.columns)
        if (column.name == wanted)
            return column.name;
    for (const ImportSourceColumn &column : preview.columns)
        if (column.positional.compare(wanted, Qt::CaseInsensitive) == 0)
            return column.name;
    return wanted;
}

void printReport(CliContext &context, const ImportReport &report)
{
    context.out << "result=0\n"
                << "read=" << report.rowsRead << '\n'
                << "imported=" << report.imported << '\n'
                << "empty=" << report.emptyRows << '\n';
    if (report.skippedKnownNumbers)
        context.out << "known=" << report.knownNumbers << '\n';
    context.out << "other-numbers=" << report.otherNumbers << '\n'
                << "unconverted=" << report.unconvertedTotal() << '\n';
    for (const ImportReport::Unconverted &column : report.unconverted)
        context.out << "unconverted." << column.field << '=' << column.count << '\n';
    context.out.flush();
}

int runImport(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString sheet, header, map, groupText;
    bool missing = false;
    CliArgs::take(rest, QStringLiteral("--sheet"), &sheet, &missing);
    const bool hasHeader = CliArgs::take(rest, QStringLiteral("--header"), &header, &missing);
    const bool hasMap = CliArgs::take(rest, QStringLiteral("--map"), &map, &missing);
    const bool hasGroup = CliArgs::take(rest, QStringLiteral("--group"), &groupText, &missing);
    const bool skipKnown = CliArgs::takeFlag(rest, QStringLiteral("--skip-known"));
    if (missing || rest.size() != 1 || rest.constFirst().startsWith(QLatin1String("--")) || !hasMap || !hasGroup ||
        (hasHeader && header != QLatin1String("yes") && header != QLatin1String("no")))
        return usage(context, "contacts", kUsage);
    bool groupOk = false;
    const int group = groupText.trimmed().toInt(&groupOk);
    QList<ImportMapping> mappings;
    if (!groupOk)
        return usage(context, "contacts", QStringLiteral("--group wants a group ID, not ") + groupText);
    if (!parseMap(map, &mappings))
        return usage(context, "contacts", QStringLiteral("--map wants SOURCE=COLUMN,..., not ") + map);

    const QString path = rest.constFirst();
    const std::optional<bool> headerFlag =
        hasHeader ? std::optional<bool>(header == QLatin1String("yes")) : std::nullopt;
    const ImportPreview preview = PreviewImportSource(path, sheet, headerFlag);
    if (!preview.ok) {
        context.out << "result=1 reason=failed\n";
        context.out.flush();
        return fail(context, "contacts", preview.error);
    }
    ImportRequest request;
    request.path = path;
    request.sheet = preview.sheet;
    request.header = preview.header;
    request.groupId = group;
    request.skipKnownNumbers = skipKnown;
    for (const ImportMapping &mapping : std::as_const(mappings))
        request.mappings.append({resolveSource(preview, mapping.source), mapping.field});

    AppDatabase database;
    if (!OpenCliDatabase(context, "contacts", database))
        return kExitFailure;
    const ImportResult result = RunContactImport(database.connection(), request);
    switch (result.outcome) {
    case ImportOutcome::Done:
        printReport(context, result.report);
        return kExitOk;
    case ImportOutcome::Refused:
        context.out << "result=2 reason=" << ImportRefusalName(result.refusal) << '\n'
                    << ImportRefusalMessage(result.refusal) << '\n';
        context.out.flush();
        return kExitFailure;
    case ImportOutcome::Failed:
    case ImportOutcome::Cancelled:
        break;
    }
    context.out << "result=1 reason=failed\n";
    context.out.flush();
    return fail(context, "contacts", result.error);
}

} // namespace

CliHandler ContactImportAction(const QString &action)
{
    return action == QLatin1String("import") ? runImport : nullptr;
}
