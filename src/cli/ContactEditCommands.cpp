// moyun-cli's contact editor on the database of --home:
//   contacts add FIELD=VALUE ...       adds a contact as "添加" does
//   contacts edit ID FIELD=VALUE ...   changes the named boxes of a contact, as "修改" does
// FIELD is a column of MYN_ClientInfo that the editor writes (not ID or
// CnCalendar, which follows from Birthday and IsCnCalendar). The boxes not
// named keep what the editor would show: cleared when adding, the stored
// values when editing. The editor's rules apply: the birthday and sex read
// from a national ID (given values win), texts trimmed, the checks of "保存".
// The answer: one line "result=CODE ..." (0 saved, else the refusal with its
// message on the next line), a line per warning, then the stored row, one
// "COLUMN<tab>VALUE" line per column (a null prints as empty). Exit status 0
// when saved, 1 when refused or the database failed, 64 for a usage error.

#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"
#include "cli/ContactCommands.h"

#include "app/AppDatabase.h"
#include "contacts/ClientEditor.h"
#include "contacts/NationalId.h"
#include "platform/db/Database.h"

#include <utility>
#include <vector>

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

const char *reasonOf(ClientSaveResult result)
{
    switch (result) {
    case ClientSaveResult::Done:
        return "done";
    case ClientSaveResult::EmptyName:
        return "empty-name";
    case ClientSaveResult::EmptyMobile:
        return "empty-mobile";
    case ClientSaveResult::BadMobile:
        return "bad-mobile";
    case ClientSaveResult::NoSuchClient:
        return "no-such-client";
    case ClientSaveResult::BadSex:
        return "bad-sex";
    case ClientSaveResult::NoSuchGroup:
        return "no-such-group";
    case ClientSaveResult::BadNumber:
        return "bad-number";
    case ClientSaveResult::ReadOnly:
        return "read-only";
    }
    return "unknown";
}

struct FieldValue {
    const EditorColumn *column;
    QString value;
};

// A yes/no value as a check box takes it; false when it is none.
bool parseTick(const QString &text, bool *ticked)
{
    const QString value = text.trimmed().toLower();
    static const QStringList yes{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("yes"),
                                 QStringLiteral("是")};
    static const QStringList no{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("no"),
                                QStringLiteral("否"), QString()};
    *ticked = yes.contains(value);
    return *ticked || no.contains(value);
}

// FIELD=VALUE arguments; false (with *error) for one that names no field of
// the editor, names one twice or gives a check box something else than yes
// or no.
bool parseFields(const QStringList &arguments, std::vector<FieldValue> *fields, QString *error)
{
    for (const QString &argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? argument : argument.left(equals);
        const EditorColumn *column = equals <= 0 ? nullptr : FindEditorColumn(name);
        if (!column) {
            *error =
                QStringLiteral("not a FIELD=VALUE of the editor: ") + argument +
                QStringLiteral(" (ID is given by the database, CnCalendar follows from Birthday and IsCnCalendar)");
            return false;
        }
        for (const FieldValue &given : *fields)
            if (given.column == column) {
                *error = QStringLiteral("field given twice: ") + column->name;
                return false;
            }
        const QString value = argument.mid(equals + 1);
        bool ticked = false;
        if ((column->input == EditorInput::Lunar || column->input == EditorInput::YesNo) &&
            !parseTick(value, &ticked)) {
            *error = column->name + QStringLiteral(" takes 1 or 0, not ") + value;
            return false;
        }
        fields->push_back({column, value});
    }
    return true;
}

struct Notice {
    const char *name;
    QString text;
};

// Puts the given values into the boxes. A national ID goes in first, so that
// the birthday and sex it gives are there unless given too.
void applyFields(ClientInput &input, const std::vector<FieldValue> &fields, std::vector<Notice> *notices)
{
    for (const FieldValue &field : fields)
        if (field.column->name == QLatin1String("ClientNationalID")) {
            input.setText(field.column->name, field.value);
            if (!ApplyNationalId(input))
                notices->push_back({"bad-national-id", kNationalIdFormatError});
        }
    for (const FieldValue &field : fields) {
        bool ticked = false;
        if (field.column->input == EditorInput::Lunar || field.column->input == EditorInput::YesNo) {
            parseTick(field.value, &ticked);
            input.setTicked(field.column->name, ticked);
        } else {
            input.setText(field.column->name, field.value);
        }
        if (field.column->input == EditorInput::Date && !field.value.trimmed().isEmpty() &&
            !ParseEditorDate(field.value).isValid())
            notices->push_back({"unreadable-date", field.column->name + QStringLiteral("：“") + field.value +
                                                       QStringLiteral("”不是有效日期，保存为空。")});
    }
}

void printStoredRow(CliContext &context, Database &db, qint64 id)
{
    Statement row = db.prepare(QStringLiteral("SELECT * FROM MYN_ClientInfo WHERE ID = ?"));
    row.bind(1, id);
    if (!row.step())
        return;
    for (int column = 0; column < row.columnCount(); ++column)
        context.out << row.columnName(column) << '\t' << CliOutput::escapeCell(row.text(column)) << '\n';
}

int saveContact(CliContext &context, ClientEditMode mode, qint64 id, const QStringList &arguments)
{
    const char *command = mode == ClientEditMode::Add ? "contacts add" : "contacts edit";
    std::vector<FieldValue> fields;
    QString error;
    if (!parseFields(arguments, &fields, &error))
        return usage(context, command, error);

    AppDatabase database;
    if (!OpenCliDatabase(context, command, database))
        return kExitFailure;
    Database &db = database.connection();
    try {
        const QList<GroupChoice> groups = LoadGroupChoices(db);
        ClientInput input = ClearedClientInput(groups);
        ClientSaveResult result = ClientSaveResult::Done;
        QString refusedColumn;
        if (mode == ClientEditMode::Edit && !LoadClientInput(db, id, groups, &input))
            result = ClientSaveResult::NoSuchClient;
        std::vector<Notice> notices;
        if (result == ClientSaveResult::Done) {
            applyFields(input, fields, &notices);
            result = CheckClientInput(input, groups, &refusedColumn);
        }
        if (result != ClientSaveResult::Done) {
            context.out << "result=" << int(result) << " reason=" << reasonOf(result);
            if (mode == ClientEditMode::Edit)
                context.out << " id=" << id;
            if (!refusedColumn.isEmpty())
                context.out << " field=" << refusedColumn << " value=" << quoted(input.text(refusedColumn));
            context.out << '\n' << ClientSaveResultMessage(result) << '\n';
            context.out.flush();
            return kExitFailure;
        }
        for (SaveWarning warning : SaveWarnings(input))
            notices.push_back({SaveWarningName(warning), SaveWarningText(warning, input)});

        qint64 savedId = 0;
        result = SaveClient(db, mode, id, input, groups, &savedId);
        context.out << "result=" << int(result);
        if (result != ClientSaveResult::Done) {
            context.out << " reason=" << reasonOf(result) << " id=" << id << '\n'
                        << ClientSaveResultMessage(result) << '\n';
            context.out.flush();
            return kExitFailure;
        }
        context.out << " id=" << savedId;
        QStringList names;
        for (const Notice &notice : notices)
            names << QString::fromLatin1(notice.name);
        if (!names.isEmpty())
            context.out << " warnings=" << names.join(QLatin1Char(','));
        context.out << '\n';
        for (const Notice &notice : notices)
            context.out << "warning: " << notice.text << '\n';
        printStoredRow(context, db, savedId);
        context.out.flush();
        return kExitOk;
    } catch (const DbError &e) {
        return fail(context, command, e.message());
    }
}

int runAdd(CliContext &context, const QStringList &arguments)
{
    return saveContact(context, ClientEditMode::Add, 0, arguments);
}

int runEdit(CliContext &context, const QStringList &arguments)
{
    bool ok = false;
    const qint64 id = arguments.isEmpty() ? 0 : arguments.constFirst().trimmed().toLongLong(&ok);
    if (!ok)
        return usage(context, "contacts edit", QStringLiteral("usage: contacts edit ID FIELD=VALUE ..."));
    return saveContact(context, ClientEditMode::Edit, id, arguments.mid(1));
}

} // namespace

CliHandler ContactEditAction(const QString &action)
{
    if (action == QLatin1String("add"))
        return runAdd;
    if (action == QLatin1String("edit"))
        return runEdit;
    return nullptr;
}
