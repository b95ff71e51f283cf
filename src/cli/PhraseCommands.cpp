// moyun-cli's phrase library commands on the database of --home:
//   phrases [list] [--group ID]      the phrases, one "ID<TAB>GroupID<TAB>text" line each
//   phrases add --group ID TEXT      files a phrase (0 the root, -1 "未分组")
//   phrases groups                   the phrase group tree, one node a line
//   phrases export FILE [--group ID] writes the phrases as the library window exports them
// add and export answer with a result=<code> line (0 done, 1 too long, 2 no
// such group); the refusal's message follows on a line of its own. Exit
// status: 0 when done, 1 when refused or failed, 64 for a usage error.

#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"
#include "contacts/GroupTree.h"
#include "platform/db/Database.h"
#include "templates/PhraseLibrary.h"

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

constexpr const char *kCommand = "phrases";

// The phrases of one group, or of the whole library in group order.
std::vector<Phrase> selectedPhrases(Database &db, bool oneGroup, int groupId)
{
    if (oneGroup)
        return PhrasesOfGroup(db, groupId);
    std::vector<Phrase> phrases;
    Statement query =
        db.prepare(QStringLiteral("SELECT ID, SmsContent, GroupID FROM MYN_SmsLibrary ORDER BY GroupID, ID"));
    while (query.step())
        phrases.push_back({query.integer(0), query.text(1), int(query.integer(2))});
    return phrases;
}

// "--group ID" out of the arguments; false (with the usage error written)
// when it is malformed.
bool takeGroup(CliContext &context, QStringList &rest, bool *given, int *groupId)
{
    QString text;
    bool missing = false;
    *given = CliArgs::take(rest, QStringLiteral("--group"), &text, &missing);
    bool ok = true;
    if (*given)
        *groupId = text.trimmed().toInt(&ok);
    if (missing || !ok) {
        usage(context, kCommand, QStringLiteral("--group wants a group ID (0 the root, -1 未分组)"));
        return false;
    }
    return true;
}

int listPhrases(CliContext &context, Database &db, QStringList rest)
{
    bool oneGroup = false;
    int groupId = kRootGroupId;
    if (!takeGroup(context, rest, &oneGroup, &groupId))
        return kExitUsage;
    if (!rest.isEmpty())
        return usage(context, kCommand, QStringLiteral("unexpected argument ") + rest.constFirst());
    for (const Phrase &phrase : selectedPhrases(db, oneGroup, groupId)) {
        QString line =
            QString::number(phrase.id) + QLatin1Char('\t') + QString::number(phrase.groupId) + QLatin1Char('\t');
        CliOutput::appendCell(line, phrase.content);
        context.out << line << '\n';
    }
    context.out.flush();
    return kExitOk;
}

int addPhrase(CliContext &context, Database &db, QStringList rest)
{
    bool given = false;
    int groupId = kUngroupedGroupId;
    if (!takeGroup(context, rest, &given, &groupId))
        return kExitUsage;
    if (!given || rest.size() != 1)
        return usage(context, kCommand, QStringLiteral("usage: phrases add --group ID TEXT"));
    qint64 id = 0;
    const PhraseResult result = AddPhrase(db, rest.constFirst(), groupId, &id);
    context.out << "result=" << int(result);
    if (result == PhraseResult::Done)
        context.out << " id=" << id << " group=" << groupId << " text=" << quoted(rest.constFirst().trimmed());
    context.out << '\n';
    const QString message = PhraseResultMessage(result, rest.constFirst());
    if (!message.isEmpty())
        context.out << message << '\n';
    context.out.flush();
    return result == PhraseResult::Done ? kExitOk : kExitFailure;
}

int printGroups(CliContext &context, Database &db, const QStringList &rest)
{
    if (!rest.isEmpty())
        return usage(context, kCommand, QStringLiteral("unexpected argument ") + rest.constFirst());
    QString error;
    const GroupTree tree = LoadGroupTree(db, GroupTable::Phrases, &error);
    if (!error.isEmpty())
        return fail(context, kCommand, error);
    for (const GroupNode &node : tree.nodes())
        context.out << QString(node.depth * 2, QLatin1Char(' ')) << node.name << '\t' << node.groupId << '\n';
    context.out.flush();
    return kExitOk;
}

int exportPhrases(CliContext &context, Database &db, QStringList rest)
{
    bool oneGroup = false;
    int groupId = kRootGroupId;
    if (!takeGroup(context, rest, &oneGroup, &groupId))
        return kExitUsage;
    if (rest.size() != 1)
        return usage(context, kCommand, QStringLiteral("usage: phrases export FILE [--group ID]"));
    QString error;
    const int written = ExportPhrases(selectedPhrases(db, oneGroup, groupId), rest.constFirst(), &error);
    if (written < 0)
        return fail(context, kCommand, error);
    context.out << "result=0 phrases=" << written << " file=" << quoted(rest.constFirst()) << '\n';
    context.out.flush();
    return kExitOk;
}

int runPhrases(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString action = QStringLiteral("list");
    if (!rest.isEmpty() && !rest.constFirst().startsWith(QLatin1String("--")))
        action = rest.takeFirst();
    using Action = int (*)(CliContext &, Database &, QStringList);
    Action run = nullptr;
    if (action == QLatin1String("list"))
        run = listPhrases;
    else if (action == QLatin1String("add"))
        run = addPhrase;
    else if (action == QLatin1String("groups"))
        run = [](CliContext &c, Database &db, QStringList r) { return printGroups(c, db, r); };
    else if (action == QLatin1String("export"))
        run = exportPhrases;
    else
        return usage(context, kCommand, QStringLiteral("unknown action ") + action);

    AppDatabase database;
    if (!OpenCliDatabase(context, kCommand, database))
        return kExitFailure;
    try {
        return run(context, database.connection(), rest);
    } catch (const DbError &e) {
        return fail(context, kCommand, e.message());
    }
}

} // namespace

MOYUN_CLI_COMMAND("phrases", "phrases [list [--group ID] | add --group ID TEXT | groups | export FILE [--group ID]]",
                  runPhrases);
