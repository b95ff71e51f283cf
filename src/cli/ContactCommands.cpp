// moyun-cli's contact book commands on the database of --home:
//   groups                      the contact group tree, one node a line
//   groups add|delete|empty     the group operations of the contact page
//   contacts                    the contact grid of a group, as the window fills it
//   contacts search|replace|dedupe   the quick search and the bulk edits (ContactToolCommands.cpp)
//   contacts add|edit           the contact editor (ContactEditCommands.cpp)
//   contacts import             the contact import (ImportCommands.cpp)
// The group operations answer with one line of key=value pairs starting with
// result=<code> (0 done, else the refusal's code; its message follows on a
// line of its own when the window has one). Exit status: 0 when done, 1 when
// refused or the database failed, 64 for a usage error.

#include "cli/ContactCommands.h"
#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"
#include "contacts/ClientQuery.h"
#include "contacts/DisplayViews.h"
#include "contacts/GroupOperations.h"
#include "contacts/GroupTree.h"
#include "platform/db/Database.h"

#include <utility>
#include <vector>

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

using Pairs = std::vector<std::pair<const char *, QString>>;

// The switch has no default, so a compiler that checks enum switches can point to a GroupResult
// added without a word here. The return after it serves a value outside the enumerators.
const char *reasonOf(GroupResult result)
{
    switch (result) {
    case GroupResult::Done:
        return "done";
    case GroupResult::NoSuchParent:
        return "no-such-parent";
    case GroupResult::EmptyName:
        return "empty-name";
    case GroupResult::SameName:
        return "same-name";
    case GroupResult::FixedGroup:
        return "fixed-group";
    case GroupResult::NoSuchGroup:
        return "no-such-group";
    case GroupResult::HasSubgroups:
        return "has-subgroups";
    case GroupResult::HasMembers:
        return "has-members";
    case GroupResult::NameTooLong:
        return "name-too-long";
    }
    return "unknown";
}

// The add, delete and empty handlers end here, so their answers have one shape and the exit status
// follows from the result alone. The caller chooses the pairs: keys are printed as they stand,
// values go through quoted. groupName serves the window's message and is not printed as a pair.
int report(CliContext &context, GroupResult result, const QString &groupName, const Pairs &pairs)
{
    context.out << "result=" << int(result);
    if (result != GroupResult::Done)
        context.out << " reason=" << reasonOf(result);
    for (const auto &pair : pairs)
        context.out << ' ' << pair.first << '=' << quoted(pair.second);
    context.out << '\n';
    // The message goes on its own line after the pairs, so a script can read the first line
    // without meeting free text. An empty message prints no line at all.
    const QString message = GroupResultMessage(GroupTable::Contacts, result, groupName);
    if (!message.isEmpty())
        context.out << message << '\n';
    context.out.flush();
    return result == GroupResult::Done ? kExitOk : kExitFailure;
}

// toInt stores 0 in *id when the text is no number, and 0 would pass for a real ID, so callers
// must test the return value first. " 12 " gives 12 and "-1" gives -1; "12a", an empty text and
// "3000000000", which is too large for an int, are refused. Whether a group has that ID is not
// checked here.
bool parseId(const QString &text, int *id)
{
    bool ok = false;
    *id = text.trimmed().toInt(&ok);
    return ok;
}

// The trimmed name of a row of the group table (also of a group the tree
// leaves out); empty when there is none.
QString groupName(Database &db, int groupId)
{
    return db.queryValue(QStringLiteral("SELECT GroupName FROM MYN_GroupInfo WHERE ID = ?"), groupId)
        .toString()
        .trimmed();
}

int printTree(CliContext &context, Database &db)
{
    QString error;
    // This failure comes back in the string, so it has to be tested before the nodes are printed;
    // an empty string means the tree was loaded.
    const GroupTree tree = LoadGroupTree(db, GroupTable::Contacts, &error);
    if (!error.isEmpty())
        return fail(context, "groups", error);
    // Depth shows as two spaces a level: a node at depth 2 gets four spaces, then its name, a tab
    // and its ID. The ID stands last, so the indentation does not get in the way of cutting it off
    // at the tab.
    for (const GroupNode &node : tree.nodes())
        context.out << QString(node.depth * 2, QLatin1Char(' ')) << node.name << '\t' << node.groupId << '\n';
    context.out.flush();
    return kExitOk;
}

// rest is taken by value because the option and its value are removed from it; what is left must
// be exactly the name. With "Friends --parent 5", rest shrinks to "Friends" and parent becomes 5.
// A name with spaces has to arrive as one argument.
int addGroup(CliContext &context, Database &db, QStringList rest)
{
    QString parentText;
    bool missing = false;
    const bool hasParent = CliArgs::take(rest, QStringLiteral("--parent"), &parentText, &missing);
    int parent = kRootGroupId;
    // parseId runs only when --parent was given; otherwise parent keeps kRootGroupId and the new
    // group goes to the top.
    if (missing || rest.size() != 1 || (hasParent && !parseId(parentText, &parent)))
        return usage(context, "groups", QStringLiteral("usage: groups add NAME [--parent ID]"));
    const QString name = rest.constFirst();
    int id = 0;
    const GroupResult result = AddGroup(db, GroupTable::Contacts, parent, name, &id);
    // The pairs stay empty on a refusal, since id has no new group to name then.
    Pairs pairs;
    if (result == GroupResult::Done)
        pairs = {{"id", QString::number(id)}, {"name", name}, {"parent", QString::number(parent)}};
    return report(context, result, name, pairs);
}

int deleteGroup(CliContext &context, Database &db, QStringList rest)
{
    QString membersText;
    bool missing = false;
    const bool hasMembers = CliArgs::take(rest, QStringLiteral("--members"), &membersText, &missing);
    int id = 0;
    // The spelling of --members must be settled here, because the choice below takes any word
    // other than "delete" as Ungroup.
    if (missing || rest.size() != 1 || !parseId(rest.constFirst(), &id) ||
        (hasMembers && membersText != QLatin1String("delete") && membersText != QLatin1String("ungroup")))
        return usage(context, "groups", QStringLiteral("usage: groups delete ID [--members delete|ungroup]"));
    const MemberAction action = !hasMembers                              ? MemberAction::Refuse
                                : membersText == QLatin1String("delete") ? MemberAction::Delete
                                                                         : MemberAction::Ungroup;
    // The name and the member count are read before DeleteGroup, as afterwards the row is gone and
    // the contacts are deleted or moved, and the answer needs both. The count covers contacts
    // directly in this group.
    const QString name = groupName(db, id);
    const qint64 members =
        db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE GroupID = ?"), id).toLongLong();
    const GroupResult result = DeleteGroup(db, GroupTable::Contacts, id, action);
    // Reached when the group has contacts and no --members was given. For a group of 3 contacts,
    // action is Refuse, the result line carries members=3 and the hint names the same 3. The hint
    // goes to the error stream, which keeps standard output in the usual shape; report has flushed
    // its part by then.
    if (result == GroupResult::HasMembers) {
        report(context, result, name, {{"id", QString::number(id)}, {"members", QString::number(members)}});
        context.err << "moyun-cli groups: the group holds " << members
                    << " contacts; give --members delete or --members ungroup\n";
        context.err.flush();
        return kExitFailure;
    }
    Pairs pairs{{"id", QString::number(id)}};
    if (result == GroupResult::Done) {
        pairs.push_back({"name", name});
        pairs.push_back({"members", QString::number(members)});
        // An empty group can be deleted with action still at Refuse, which the choice below would
        // print as "ungrouped"; without members the pair is left out.
        if (members > 0)
            pairs.push_back(
                {"action", action == MemberAction::Delete ? QStringLiteral("deleted") : QStringLiteral("ungrouped")});
    }
    return report(context, result, name, pairs);
}

int emptyGroup(CliContext &context, Database &db, const QStringList &rest)
{
    int id = 0;
    if (rest.size() != 1 || !parseId(rest.constFirst(), &id))
        return usage(context, "groups", QStringLiteral("usage: groups empty ID"));
    int deleted = 0;
    const GroupResult result = EmptyGroup(db, GroupTable::Contacts, id, &deleted);
    Pairs pairs{{"id", QString::number(id)}};
    if (result == GroupResult::Done)
        pairs.push_back({"deleted", QString::number(deleted)});
    // An ID without a group gives an empty name here, which is passed on to the message.
    return report(context, result, groupName(db, id), pairs);
}

int runGroups(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    // takeFirst must not be called on an empty list, hence the test. Plain "groups" leaves action
    // empty, which stands for printing the tree.
    const QString action = rest.isEmpty() ? QString() : rest.takeFirst();
    // The word is checked before the database is opened, so a mistyped action ends as a usage
    // error without touching it. It also lets the last return of the try block take "empty" for
    // granted.
    if (!action.isEmpty() && action != QLatin1String("add") && action != QLatin1String("delete") &&
        action != QLatin1String("empty"))
        return usage(context, "groups", QStringLiteral("unknown action ") + action);
    // Declared outside the try block so that the connection outlives whatever the handlers create
    // on it.
    AppDatabase database;
    if (!OpenCliDatabase(context, "groups", database))
        return kExitFailure;
    Database &db = database.connection();
    try {
        if (action.isEmpty())
            return rest.isEmpty()
                       ? printTree(context, db)
                       : usage(context, "groups", QStringLiteral("unexpected argument ") + rest.constFirst());
        if (action == QLatin1String("add"))
            return addGroup(context, db, rest);
        if (action == QLatin1String("delete"))
            return deleteGroup(context, db, rest);
        return emptyGroup(context, db, rest);
    } catch (const DbError &e) {
        return fail(context, "groups", e.message());
    }
}

} // namespace

// Cell i of a row is read from result column i, so the statement must not have been stepped yet
// and must select the fields in the order of columns. Rows are written as they are stepped, so the
// length of the list does not add to the memory used here.
void PrintClientRows(CliContext &context, const QList<ViewColumn> &columns, Statement &statement)
{
    QString line;
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        CliOutput::appendCell(line, columns.at(i).caption);
    }
    context.out << line << '\n';
    while (statement.step()) {
        line.clear();
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                line += QLatin1Char('\t');
            // Text columns, most of a row, skip the detour through a QVariant.
            const int kind = columns.at(i).kind;
            if (kind == int(FieldKind::Text))
                CliOutput::appendCell(line, QStringView(statement.text(i)).trimmed());
            else
                CliOutput::appendCell(line, ClientValueText(statement.value(i), kind));
        }
        context.out << line << '\n';
    }
    context.out.flush();
}

// The order is the link between the select list and PrintClientRows, which reads by index; sorting
// or dropping duplicates here would put values under the wrong captions.
QStringList ColumnFields(const QList<ViewColumn> &columns)
{
    QStringList fields;
    for (const ViewColumn &column : columns)
        fields << column.field;
    return fields;
}

namespace {

int runContacts(CliContext &context, const QStringList &arguments)
{
    // The subcommands are tried first, each with its own word cut off, and parse their own
    // options. value(0) gives an empty string when there are no arguments, which matches none of
    // them. An unknown word falls through to the listing and is refused there: "contacts serch"
    // ends as unexpected argument serch.
    if (const CliHandler action = ContactToolAction(arguments.value(0)))
        return action(context, arguments.mid(1));
    if (const CliHandler action = ContactEditAction(arguments.value(0)))
        return action(context, arguments.mid(1));
    if (const CliHandler action = ContactImportAction(arguments.value(0)))
        return action(context, arguments.mid(1));
    QStringList rest = arguments;
    QString groupText, view, sort;
    bool missing = false;
    // The three takes share missing, so one test after them covers whichever option lacks its
    // value. Leftover arguments can be judged only once the known options and flags are out of
    // rest.
    const bool hasGroup = CliArgs::take(rest, QStringLiteral("--group"), &groupText, &missing);
    const bool hasView = CliArgs::take(rest, QStringLiteral("--view"), &view, &missing);
    const bool hasSort = CliArgs::take(rest, QStringLiteral("--sort"), &sort, &missing);
    const bool children = CliArgs::takeFlag(rest, QStringLiteral("--children"));
    const bool descending = CliArgs::takeFlag(rest, QStringLiteral("--desc"));
    int group = kRootGroupId;
    if (missing)
        return usage(context, "contacts", QStringLiteral("an option is missing its value"));
    if (!rest.isEmpty())
        return usage(context, "contacts", QStringLiteral("unexpected argument ") + rest.constFirst());
    if (hasGroup && !parseId(groupText, &group))
        return usage(context, "contacts", QStringLiteral("--group wants a group ID, not ") + groupText);
    if (descending && !hasSort)
        return usage(context, "contacts", QStringLiteral("--desc goes with --sort COLUMN"));

    AppDatabase database;
    if (!OpenCliDatabase(context, "contacts", database))
        return kExitFailure;
    Database &db = database.connection();
    try {
        // A name given by --view is checked first, so a wrong one is reported as such and does not
        // reach ViewColumns. Without --view the view currently chosen is used.
        if (hasView && !ViewExists(db, view))
            return fail(context, "contacts", QStringLiteral("no view named ") + view);
        const QList<ViewColumn> columns = ViewColumns(db, hasView ? view : ReadCurrentViewName());
        // Without --sort the rows come in query order, as the grid shows
        // them, streamed straight from the index.
        QString orderBy;
        if (hasSort) {
            // The typed name is resolved against the table's columns and the view's, and the ORDER
            // BY is built from the resolved name. An empty answer means no match and counts as a
            // usage error, although the database is already open.
            const QString column = ResolveSortColumn(ClientColumns(db), columns, sort);
            if (column.isEmpty())
                return usage(context, "contacts", QStringLiteral("--sort: no column named ") + sort);
            orderBy = SortClause(column, descending);
            // A sort of the whole book goes through the engine's sorter; let
            // it spill to temporary files rather than hold every row in memory.
            db.exec(QStringLiteral("PRAGMA temp_store = FILE"));
        }
        const GroupTree tree = LoadGroupTree(db, GroupTable::Contacts);
        // The fields come from the same columns list that is passed to PrintClientRows, which
        // keeps values and captions aligned. rows lives inside the try block: it is released
        // before the database it reads from, and a DbError while stepping is still caught.
        Statement rows =
            ClientFillForGroup(tree, group, children).select(db, ColumnFields(columns), orderBy, ClientRead::Rows);
        PrintClientRows(context, columns, rows);
    } catch (const DbError &e) {
        return fail(context, "contacts", e.message());
    }
    return kExitOk;
}

} // namespace

// The syntax text repeats what the handlers' own usage lines say, and nothing ties the two
// together, so a changed option has to be edited in both places.
MOYUN_CLI_COMMAND("groups", "[add NAME [--parent ID] | delete ID [--members delete|ungroup] | empty ID]", runGroups);
// One registration covers the subcommands too, since runContacts hands them on; a new one needs
// its line here as well as its word in one of the three action lookups.
MOYUN_CLI_COMMAND("contacts",
                  "[--group ID] [--children] [--view NAME] [--sort COLUMN [--desc]]\n"
                  "  contacts search TEXT [--group ID]\n"
                  "  contacts replace --field COLUMN --find TEXT --with TEXT\n"
                  "  contacts dedupe --field COLUMN --keep last|first [--yes]\n"
                  "  contacts add FIELD=VALUE ...  (e.g. ClientName=李明 MobilePhone=13800138000)\n"
                  "  contacts edit ID FIELD=VALUE ...\n"
                  "  contacts import FILE [--sheet NAME] [--header yes|no] --map \"SOURCE=COLUMN,...\" --group ID "
                  "[--skip-known]",
                  runContacts);
