// moyun-cli's quick search and bulk edits of the contact book:
//   contacts search TEXT [--group ID]     the contact page's "快速查找"
//   contacts replace --field COLUMN --find TEXT --with TEXT     "替换"
//   contacts dedupe --field COLUMN --keep last|first [--yes]   "过滤"
// Each answers with a line of key=value pairs starting with result=<code>
// (0 done, else the refusal's code; its message follows on a line of its own
// when the window has one); search then prints the found contacts as
// "contacts" prints a group. dedupe without --yes only counts. Exit status:
// 0 when done, 1 when refused or the database failed, 64 for a usage error.

#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"
#include "cli/ContactCommands.h"

#include "app/AppDatabase.h"
#include "contacts/BulkEdits.h"
#include "contacts/ClientSearch.h"
#include "contacts/DisplayViews.h"
#include "contacts/GroupTree.h"
#include "platform/db/Database.h"

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

// Refusal codes of the result line.
enum ToolResult { kDone = 0, kNoSuchField = 1, kEmptyText = 2 };

int refuse(CliContext &context, ToolResult code, const char *reason, const QString &message = QString())
{
    context.out << "result=" << int(code) << " reason=" << reason << '\n';
    if (!message.isEmpty())
        context.out << message << '\n';
    context.out.flush();
    return kExitFailure;
}

// Runs work on the database of --home; a database error fails the command.
template<typename Work>
int onDatabase(CliContext &context, Work &&work)
{
    AppDatabase database;
    if (!OpenCliDatabase(context, "contacts", database))
        return kExitFailure;
    try {
        return work(database.connection());
    } catch (const DbError &e) {
        return fail(context, "contacts", e.message());
    }
}

int runSearch(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString groupText;
    bool missing = false;
    const bool hasGroup = CliArgs::take(rest, QStringLiteral("--group"), &groupText, &missing);
    bool groupOk = true;
    const int group = groupText.trimmed().toInt(&groupOk);
    if (missing || rest.size() != 1 || (hasGroup && !groupOk))
        return usage(context, "contacts", QStringLiteral("usage: contacts search TEXT [--group ID]"));
    // As at the root of the tree, group 0 (or none) searches every contact;
    // another ID only that group's own contacts (-1 "未分组").
    const std::optional<ClientSearch> search = ClientSearch::forText(
        rest.constFirst(), hasGroup && group != kRootGroupId ? std::optional<int>(group) : std::nullopt);
    if (!search)
        return refuse(context, kEmptyText, "empty-text", kSearchRefused);
    return onDatabase(context, [&](Database &db) {
        const QList<ViewColumn> columns = ViewColumns(db, ReadCurrentViewName());
        const qint64 found = search->count(db);
        context.out << "result=0 count=" << found << '\n';
        Statement rows = search->select(db, ColumnFields(columns));
        PrintClientRows(context, columns, rows);
        return int(kExitOk);
    });
}

int runReplace(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString field, find, with;
    bool missing = false;
    const bool hasField = CliArgs::take(rest, QStringLiteral("--field"), &field, &missing);
    const bool hasFind = CliArgs::take(rest, QStringLiteral("--find"), &find, &missing);
    const bool hasWith = CliArgs::take(rest, QStringLiteral("--with"), &with, &missing);
    if (missing || !hasField || !hasFind || !hasWith || !rest.isEmpty())
        return usage(context, "contacts",
                     QStringLiteral("usage: contacts replace --field COLUMN --find TEXT --with TEXT"));
    return onDatabase(context, [&](Database &db) {
        int changed = 0;
        switch (ReplaceClientValues(db, field, find, with, &changed)) {
        case ReplaceResult::NoSuchField: {
            QStringList offered;
            for (const EditField &entry : ReplaceFields())
                offered << entry.column;
            context.err << "moyun-cli contacts: replace offers the fields " << offered.join(QStringLiteral(", "))
                        << '\n';
            context.err.flush();
            return refuse(context, kNoSuchField, "no-such-field");
        }
        case ReplaceResult::EmptyFind:
            return refuse(context, kEmptyText, "empty-find", kReplaceFindEmpty);
        case ReplaceResult::Done:
            break;
        }
        context.out << "result=0 field=" << ReplaceColumn(field) << " find=" << quoted(find.trimmed())
                    << " with=" << quoted(with.trimmed()) << " changed=" << changed << '\n';
        context.out.flush();
        return int(kExitOk);
    });
}

int runDedupe(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString field, keepText;
    bool missing = false;
    const bool hasField = CliArgs::take(rest, QStringLiteral("--field"), &field, &missing);
    const bool hasKeep = CliArgs::take(rest, QStringLiteral("--keep"), &keepText, &missing);
    const bool yes = CliArgs::takeFlag(rest, QStringLiteral("--yes"));
    if (missing || !hasField || !hasKeep || !rest.isEmpty() ||
        (keepText != QLatin1String("last") && keepText != QLatin1String("first")))
        return usage(context, "contacts",
                     QStringLiteral("usage: contacts dedupe --field COLUMN --keep last|first [--yes]"));
    const KeepRecord keep = keepText == QLatin1String("last") ? KeepRecord::Last : KeepRecord::First;
    return onDatabase(context, [&](Database &db) {
        const QString column = FilterColumn(db, field);
        if (column.isEmpty()) {
            context.err << "moyun-cli contacts: no field definition (other than Sex) names " << field << '\n';
            context.err.flush();
            return refuse(context, kNoSuchField, "no-such-field");
        }
        const qint64 duplicates = CountDuplicates(db, column, keep);
        const qint64 deleted = yes && duplicates > 0 ? DeleteDuplicates(db, column, keep) : 0;
        context.out << "result=0 field=" << column << " keep=" << keepText << " duplicates=" << duplicates
                    << " deleted=" << deleted << '\n';
        if (!yes && duplicates > 0)
            context.out << "nothing deleted: give --yes to delete " << duplicates << " contacts\n";
        context.out.flush();
        return int(kExitOk);
    });
}

} // namespace

CliHandler ContactToolAction(const QString &action)
{
    if (action == QLatin1String("search"))
        return runSearch;
    if (action == QLatin1String("replace"))
        return runReplace;
    if (action == QLatin1String("dedupe"))
        return runDedupe;
    return nullptr;
}
