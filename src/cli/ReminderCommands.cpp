// moyun-cli's reminders on the database of --home:
//   reminders [--date yyyy-MM-dd]   what the birthday and custom date checks
//                                   announce for the day (today when none):
//                                   one block of key=value lines per popup,
//                                   blocks apart by an empty line
//   reminders define ...            adds a custom date reminder as the
//   reminders delete ID             reminder dialog does, and deletes one
// define and delete answer with one line starting with result=<code> (0 done,
// else the refusal's code and reason, the dialog's message on the next line).
// Exit status: 0 when done, 1 when refused or the database failed, 64 for a
// usage error.

#include "cli/CliCommand.h"
#include "cli/CliDatabase.h"

#include "app/AppDatabase.h"
#include "contacts/ReminderChecks.h"
#include "contacts/WakeDefinitions.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"
#include "platform/db/Database.h"
#include "sending/Numbers.h"

#include <QRegularExpression>

namespace {

using CliOutput::fail;
using CliOutput::quoted;
using CliOutput::usage;

const char *reasonOf(WakeDefineResult result)
{
    switch (result) {
    case WakeDefineResult::Done:
        return "done";
    case WakeDefineResult::NoField:
        return "no-field";
    case WakeDefineResult::EmptyContent:
        return "empty-content";
    case WakeDefineResult::SameField:
        return "same-field";
    case WakeDefineResult::ContentTooLong:
        return "content-too-long";
    case WakeDefineResult::NoSuchDefinition:
        return "no-such-definition";
    }
    return "unknown";
}

int report(CliContext &context, WakeDefineResult result, int id)
{
    context.out << "result=" << int(result);
    if (result != WakeDefineResult::Done)
        context.out << " reason=" << reasonOf(result);
    if (id > 0)
        context.out << " id=" << id;
    context.out << '\n';
    const QString message = WakeDefineMessage(result);
    if (!message.isEmpty())
        context.out << message << '\n';
    context.out.flush();
    return result == WakeDefineResult::Done ? kExitOk : kExitFailure;
}

int printNotices(CliContext &context, Database &db, QStringList rest)
{
    QString dateText;
    bool missing = false;
    const bool hasDate = CliArgs::take(rest, QStringLiteral("--date"), &dateText, &missing);
    static const QRegularExpression isoForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate day = !hasDate                             ? Clock::system().now().date()
                      : isoForm.match(dateText).hasMatch() ? QDate::fromString(dateText, QStringLiteral("yyyy-MM-dd"))
                                                           : QDate();
    if (missing || !rest.isEmpty() || !day.isValid())
        return usage(context, "reminders", QStringLiteral("usage: reminders [--date yyyy-MM-dd]"));

    // A definition left out is said on stderr by the check itself.
    const QList<ReminderNotice> notices = RunReminderChecks(db, day, Config::flag(ConfigKey::BirthdayRemind));
    for (qsizetype i = 0; i < notices.size(); ++i) {
        const ReminderNotice &notice = notices.at(i);
        if (i > 0)
            context.out << '\n';
        context.out << "title=" << quoted(notice.title) << '\n'
                    << "text=" << quoted(notice.text) << '\n'
                    << "mobiles=" << JoinNumbers(notice.mobiles) << '\n'
                    << "phones=" << JoinNumbers(notice.phones) << '\n'
                    << "contacts=" << notice.contactsFound << '\n'
                    << "link=" << (notice.withLink ? "yes" : "no") << '\n';
        if (notice.definitionId > 0)
            context.out << "definition=" << notice.definitionId << '\n';
    }
    context.out.flush();
    context.err.flush();
    return kExitOk;
}

int define(CliContext &context, Database &db, QStringList rest)
{
    WakeDefinition definition;
    bool missingField = false;
    bool missingContent = false;
    const bool hasField = CliArgs::take(rest, QStringLiteral("--field"), &definition.fieldName, &missingField);
    CliArgs::take(rest, QStringLiteral("--content"), &definition.content, &missingContent);
    definition.ignoreYear = CliArgs::takeFlag(rest, QStringLiteral("--ignore-year"));
    definition.ignoreMonth = CliArgs::takeFlag(rest, QStringLiteral("--ignore-month"));
    definition.showSendSms = CliArgs::takeFlag(rest, QStringLiteral("--show-send"));
    if (!hasField || missingField || missingContent || !rest.isEmpty())
        return usage(context, "reminders",
                     QStringLiteral("usage: reminders define --field CustomFieldDTn --content TEXT [--ignore-year] "
                                    "[--ignore-month] [--show-send]"));
    // The caption is the field's, as the dialog's list shows it.
    for (const FieldDef &field : OfferedDateFields(db)) {
        if (field.name == CustomDateSlot(definition.fieldName))
            definition.caption = field.caption;
    }
    int id = 0;
    const WakeDefineResult result = AddWakeDefinition(db, definition, &id);
    return report(context, result, id);
}

int remove(CliContext &context, Database &db, const QStringList &rest)
{
    bool ok = false;
    const int id = rest.size() == 1 ? rest.constFirst().trimmed().toInt(&ok) : 0;
    if (!ok)
        return usage(context, "reminders", QStringLiteral("usage: reminders delete ID"));
    return report(context, DeleteWakeDefinition(db, id), id);
}

int runReminders(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    const bool isAction = !rest.isEmpty() && !rest.constFirst().startsWith(QLatin1String("--"));
    const QString action = isAction ? rest.takeFirst() : QString();
    if (isAction && action != QLatin1String("define") && action != QLatin1String("delete"))
        return usage(context, "reminders", QStringLiteral("unknown action ") + action);
    AppDatabase database;
    if (!OpenCliDatabase(context, "reminders", database))
        return kExitFailure;
    Database &db = database.connection();
    try {
        if (action.isEmpty())
            return printNotices(context, db, rest);
        if (action == QLatin1String("define"))
            return define(context, db, rest);
        return remove(context, db, rest);
    } catch (const DbError &e) {
        return fail(context, "reminders", e.message());
    }
}

} // namespace

MOYUN_CLI_COMMAND("reminders",
                  "[--date yyyy-MM-dd]  the birthday and custom date popups of the day (today when none); "
                  "reminders define --field CustomFieldDTn --content TEXT [--ignore-year] [--ignore-month] "
                  "[--show-send]; reminders delete ID",
                  runReminders);
