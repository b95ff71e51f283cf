// moyun-cli's sending commands on the database of --home: send (the send
// window's pipeline), boxes, resend and receive --store.
// Exit status: 0 when everything was accepted, 2 when the gateway refused
// or did not answer some of it, 1 when a check stopped the send or the work
// failed (also when a send stopped at a gateway that cannot be reached, when
// the database refused or stayed busy for a record of what was sent or
// received, and when another command, of the program or of another
// moyun-cli, is changing the same boxes), 64 for a usage error.

#include "cli/SendCommands.h"

#include "cli/CliDatabase.h"
#include "cli/GatewayClientSetup.h"

#include "sending/ForbiddenWords.h"
#include "sending/Inbox.h"
#include "sending/Mailboxes.h"
#include "sending/NumberImport.h"
#include "sending/Numbers.h"
#include "sending/OptOut.h"
#include "sending/PageStates.h"
#include "sending/PendingWrites.h"
#include "sending/RecipientList.h"
#include "sending/Resend.h"
#include "sending/SmsSender.h"

#include "contacts/ClientPick.h"
#include "contacts/ClientQuery.h"
#include "contacts/GroupTree.h"
#include "templates/PersonalSms.h"
#include "templates/SheetSms.h"

#include "app/AppDatabase.h"
#include "app/LoginRules.h"
#include "app/Session.h"
#include "app/StartupSequence.h"
#include "gateway/BCS_API.h"
#include "gateway/ResultCodes.h"

namespace {

using CliOutput::fail;
using CliOutput::usage;

// Every command's opening of the database first files what an earlier run
// had to keep in the journal file.
const bool kFilesPendingWrites = (AppDatabase::setOpenedHook(FilePendingOnOpen), true);

// A record of what was sent or received did not reach the database.
int failedRecord(CliContext &context, const char *command, const QString &error, int kept)
{
    QString text = QStringLiteral("the database refused a record (") + error + QStringLiteral("); stopped");
    if (kept > 0)
        text += QStringLiteral("; ") + QString::number(kept) + QStringLiteral(" records are kept in ") +
                PendingWritesFile() + QStringLiteral(" and filed at the next start");
    return fail(context, command, text);
}

// The gateway client and the account of the command line.
struct Account {
    TBCS_API api;
    QString name;
    QString password;
};

int prepareAccount(CliContext &context, const char *command, Account &account)
{
    if (context.account.isEmpty())
        return usage(context, command, QStringLiteral("--account NAME is needed"));
    QString error;
    if (!ConfigureGatewayClient(context, account.api, &error))
        return usage(context, command, error);
    account.name = context.account;
    account.password =
        context.password("MOYUN_PASSWORD", QStringLiteral("Password for ") + context.account + QStringLiteral(": "));
    return 0;
}

void warnQuery(CliContext &context, const char *command, const QString &text)
{
    context.err << "moyun-cli " << command << ": " << text << '\n';
    context.err.flush();
}

// Reports the start-up queries on stderr.
class QueryListener : public StartupSequenceListener
{
public:
    QueryListener(CliContext &context, const char *command) : m_context(context), m_command(command) {}
    void statusText(const QString &) override {}
    void queryFailed(const QString &errorText) override { warnQuery(m_context, m_command, errorText); }
    void manualUpgradeNotice(const QString &) override {}
    bool runUpdater(const QString &) override { return false; }

private:
    CliContext &m_context;
    const char *m_command;
};

// Logs in and runs the account queries of the start-up sequence, as the main
// window does after a login (balance, agent, fee, long-message limits); the
// answers become the session's account values. False when the login fails.
bool goOnline(CliContext &context, const char *command, Account &account, SendAccount &values)
{
    TLoginResponse login;
    try {
        account.api.Login(account.name, account.password, login);
    } catch (const EBCS_Error &e) {
        warnQuery(context, command, e.Message());
        return false;
    }
    if (login.Result != 0) {
        const auto message = ResultMessageFor(login.Result);
        warnQuery(context, command,
                  QStringLiteral("login refused: result %1%2")
                      .arg(login.Result)
                      .arg(message ? QStringLiteral(" (") + message->text + QLatin1Char(')') : QString()));
        return false;
    }
    const AccountStateOutcome state = accountStateOutcome(login.AccountState);
    if (!state.loggedIn || !state.goesOnline) {
        warnQuery(context, command,
                  state.refusal.isEmpty() ? QStringLiteral("the account cannot send") : state.refusal);
        return false;
    }
    Session::LoginName = account.name;
    Session::LoginPassword = account.password;
    Session::IsOnline = true;

    AccountValues queried;
    QueryListener listener(context, command);
    try {
        RunAccountQueries(account.api, true, account.name, account.password, queried, listener);
    } catch (const BalanceConversionError &e) {
        warnQuery(context, command, e.message());
        return false;
    }
    Session::BalancePoints = queried.BalancePoints;
    Session::MobilePageChars = queried.MobilePageChars;
    Session::LongSmsMaxChars = queried.LongSmsMaxChars;
    Session::LongSmsFeeChars = queried.LongSmsFeeChars;
    Session::SetAgentInfo(queried.AgentInfo);

    values.name = account.name;
    values.password = account.password;
    values.limits.balancePoints = Session::BalancePoints;
    values.limits.mobilePageChars = Session::MobilePageChars;
    values.limits.longSmsMaxChars = Session::LongSmsMaxChars;
    values.limits.longSmsFeeChars = Session::LongSmsFeeChars;
    return true;
}

// --at "yyyy-mm-dd hh:mm:ss" into the options; false when it is no such time.
bool takeSchedule(const QString &at, MessageOptions &options)
{
    const QStringList parts = at.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    options.scheduleAt = ParseScheduleTime(parts.value(0), parts.value(1));
    return parts.size() == 2 && options.scheduleAt.isValid();
}

// With --allow-lossy a text GBK cannot carry goes all the same, said on stderr.
void allowLossyText(CliContext &context, const char *command, SmsSender &sender)
{
    sender.setOnLossyText([&context, command](const QStringList &characters) {
        context.err << "moyun-cli " << command << ": sending although " << characters.join(QLatin1Char(' '))
                    << " will arrive as \"?\"\n";
        context.err.flush();
        return true;
    });
}

// A gateway that cannot be reached would cost the full connect or read
// bound on every batch: stop after the first, unless told to go on.
void stopWhenGatewayDown(CliContext &context, const char *command, SmsSender &sender, bool keepGoing)
{
    sender.setOnGatewayDown([&context, command, keepGoing] {
        if (!keepGoing)
            context.err << "moyun-cli " << command
                        << ": the gateway cannot be reached; stopped, what was not sent stays in the "
                           "outbox for \"resend outbox\" (--keep-going goes on)\n";
        return keepGoing;
    });
}

// The outcome of a send on the output and in the exit status.
int reportSend(CliContext &context, const char *command, const SendResult &result, const QString &summary)
{
    if (result.refusal.check == SendCheck::LossyText)
        return fail(context, command,
                    result.refusal.message + QStringLiteral(" (--allow-lossy sends it all the same)"));
    if (!result.ran())
        return fail(context, command, result.refusal.message);
    if (result.filingFailed)
        return fail(context, command,
                    QStringLiteral("the send could not be filed in the outbox, nothing was submitted: ") +
                        result.writeError);
    context.out << summary << '\n';
    context.out.flush();
    if (!result.writeError.isEmpty())
        return failedRecord(context, command, result.writeError, result.keptPending);
    if (result.gatewayUnreachable)
        return kExitFailure;
    return result.failed == 0 ? kExitOk : kExitGatewayCode;
}

SmsSender::GoOnline onlineWith(const SendAccount &values)
{
    return [values](SendAccount &online) {
        online = values;
        return true;
    };
}

int runSend(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString to, toFile, text, pattern, at;
    bool missing = false;
    const bool hasTo = CliArgs::take(rest, QStringLiteral("--to"), &to, &missing);
    const bool hasFile = CliArgs::take(rest, QStringLiteral("--to-file"), &toFile, &missing);
    const bool hasText = CliArgs::take(rest, QStringLiteral("--text"), &text, &missing);
    const bool numbering = CliArgs::take(rest, QStringLiteral("--page-pattern"), &pattern, &missing);
    const bool scheduled = CliArgs::take(rest, QStringLiteral("--at"), &at, &missing);
    const bool longMode = CliArgs::takeFlag(rest, QStringLiteral("--long"));
    const bool keepGoing = CliArgs::takeFlag(rest, QStringLiteral("--keep-going"));
    const bool allowLossy = CliArgs::takeFlag(rest, QStringLiteral("--allow-lossy"));
    if (missing)
        return usage(context, "send", QStringLiteral("an option is missing its value"));
    if (!rest.isEmpty())
        return usage(context, "send", QStringLiteral("unexpected argument ") + rest.constFirst());
    if (hasTo == hasFile)
        return usage(context, "send", QStringLiteral("give either --to N1,N2,... or --to-file FILE"));
    if (!hasText)
        return usage(context, "send", QStringLiteral("--text TEXT is needed"));

    MessageOptions options;
    options.text = WithOptOutHint(text, OptOutHint());
    options.numbering = numbering;
    options.pattern = pattern;
    options.longMode = longMode;
    options.scheduled = scheduled;
    if (scheduled && !takeSchedule(at, options))
        return usage(context, "send", QStringLiteral("--at wants \"yyyy-mm-dd hh:mm:ss\", not ") + at);

    Account account;
    if (const int status = prepareAccount(context, "send", account))
        return status;
    AppDatabase database;
    if (!OpenCliDatabase(context, "send", database))
        return kExitFailure;

    RecipientList mobiles, phones;
    if (hasTo) {
        // Typed numbers: what is neither kind of number is dropped.
        NumberGatherer gatherer;
        int dropped = 0;
        for (const QString &entry : to.split(QLatin1Char(',')))
            if (!entry.trimmed().isEmpty() && gatherer.add(entry) == NumberGatherer::Dropped)
                ++dropped;
        if (dropped)
            context.err << "moyun-cli send: " << dropped << " entries of --to are no number and were dropped\n";
        mobiles.assign(gatherer.mobiles(), true);
        phones.assign(gatherer.phones(), true);
    } else {
        const NumberImportResult imported = ImportNumberFile(database.connection(), toFile);
        if (!imported.ok)
            return fail(context, "send",
                        QStringLiteral("cannot import ") + toFile + QStringLiteral(": ") + imported.error);
        mobiles.assign(imported.mobiles, true);
        phones.assign(imported.phones, true);
        context.err << "moyun-cli send: imported " << mobiles.size() << " mobile and " << phones.size()
                    << " PHS numbers";
        if (imported.notNumbers + imported.repeated > 0)
            context.err << "; left out " << imported.notNumbers << " lines that hold no number and "
                        << imported.repeated << " repeated numbers";
        context.err << '\n';
    }
    context.err.flush();

    SendAccount values;
    if (!goOnline(context, "send", account, values))
        return kExitFailure;

    SmsSender sender(database.connection(), account.api);
    // A gateway that cannot be reached would cost the full connect or read
    // bound on every batch: stop after the first, unless told to go on.
    stopWhenGatewayDown(context, "send", sender, keepGoing);
    if (allowLossy)
        allowLossyText(context, "send", sender);
    const SendResult result = sender.send(mobiles, phones, options, values.limits,
                                          ForbiddenWords::load(ForbiddenWords::defaultFile()), onlineWith(values));
    return reportSend(context, "send", result, result.summary());
}

// The contacts of send-personal: those of --contacts, or of --group (and
// its groups below with --children), in record order.
bool personalContacts(CliContext &context, Database &db, const QString &contactsText, bool hasGroup, int group,
                      bool children, std::vector<qint64> &ids)
{
    if (!hasGroup) {
        for (const QString &entry : contactsText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qint64 id = entry.trimmed().toLongLong(&ok);
            if (!ok) {
                usage(context, "send-personal", QStringLiteral("--contacts wants contact IDs, not ") + entry);
                return false;
            }
            ids.push_back(id);
        }
        return true;
    }
    const GroupTree tree = LoadGroupTree(db, GroupTable::Contacts);
    Statement rows = ClientFillForGroup(tree, group, children).select(db, {QStringLiteral("ID")}, QStringLiteral("ID"));
    while (rows.step())
        ids.push_back(rows.integer(0));
    return true;
}

void printPreview(CliContext &context, const PersonalPreview &preview)
{
    for (const PersonalPreviewRow &row : preview.rows) {
        context.out << "1\t" << row.number << '\t' << row.page << '\t' << row.sendTime;
        if (!row.lostChars.isEmpty())
            context.out << "\t无法发送：" << row.lostChars.join(QLatin1Char(' '));
        context.out << '\n';
    }
    context.out << preview.countsText() << '\n';
    context.out.flush();
}

int runSendPersonal(CliContext &context, const QStringList &arguments)
{
    const char *command = "send-personal";
    QStringList rest = arguments;
    QString templateText, groupText, contactsText, pattern, at;
    bool missing = false;
    const bool hasTemplate = CliArgs::take(rest, QStringLiteral("--template"), &templateText, &missing);
    const bool hasGroup = CliArgs::take(rest, QStringLiteral("--group"), &groupText, &missing);
    const bool hasContacts = CliArgs::take(rest, QStringLiteral("--contacts"), &contactsText, &missing);
    const bool numbering = CliArgs::take(rest, QStringLiteral("--page-pattern"), &pattern, &missing);
    const bool scheduled = CliArgs::take(rest, QStringLiteral("--at"), &at, &missing);
    const bool children = CliArgs::takeFlag(rest, QStringLiteral("--children"));
    const bool longMode = CliArgs::takeFlag(rest, QStringLiteral("--long"));
    const bool preview = CliArgs::takeFlag(rest, QStringLiteral("--preview"));
    const bool allowLossy = CliArgs::takeFlag(rest, QStringLiteral("--allow-lossy"));
    const bool keepGoing = CliArgs::takeFlag(rest, QStringLiteral("--keep-going"));
    if (missing)
        return usage(context, command, QStringLiteral("an option is missing its value"));
    if (!rest.isEmpty())
        return usage(context, command, QStringLiteral("unexpected argument ") + rest.constFirst());
    if (hasGroup == hasContacts)
        return usage(context, command, QStringLiteral("give either --group ID [--children] or --contacts ID,..."));
    if (children && !hasGroup)
        return usage(context, command, QStringLiteral("--children goes with --group ID"));
    if (!hasTemplate)
        return usage(context, command, QStringLiteral("--template TEXT is needed"));
    bool groupOk = true;
    const int group = hasGroup ? groupText.trimmed().toInt(&groupOk) : 0;
    if (!groupOk)
        return usage(context, command, QStringLiteral("--group wants a group ID, not ") + groupText);

    MessageOptions options;
    options.text = WithOptOutHint(templateText, OptOutHint());
    options.numbering = numbering;
    options.pattern = pattern;
    options.longMode = longMode;
    options.scheduled = scheduled;
    if (scheduled && !takeSchedule(at, options))
        return usage(context, command, QStringLiteral("--at wants \"yyyy-mm-dd hh:mm:ss\", not ") + at);

    Account account;
    if (const int status = prepareAccount(context, command, account))
        return status;
    AppDatabase database;
    if (!OpenCliDatabase(context, command, database))
        return kExitFailure;
    Database &db = database.connection();

    RecipientList mobiles, phones;
    FieldMenus menus;
    try {
        std::vector<qint64> ids;
        if (!personalContacts(context, db, contactsText, hasGroup, group, children, ids))
            return kExitUsage;
        ClientPick pick;
        const PickResult picked = PickClients(db, ids, &pick);
        if (picked == PickResult::TooMany)
            return fail(context, command, PickLimitWarning());
        if (picked != PickResult::Picked)
            return fail(context, command, QStringLiteral("no chosen contact has a mobile or PHS number"));
        mobiles.assign(pick.mobiles, true);
        phones.assign(pick.phones, true);
        menus = LoadFieldMenus(db, ReadCurrentViewName());
    } catch (const DbError &e) {
        return fail(context, command, e.message());
    }

    SendAccount values;
    if (!goOnline(context, command, account, values))
        return kExitFailure;
    try {
        if (preview) {
            printPreview(context, PreviewPersonal(db, menus, mobiles, phones, options, values.limits));
            return kExitOk;
        }
        SmsSender sender(db, account.api);
        stopWhenGatewayDown(context, command, sender, keepGoing);
        if (allowLossy)
            allowLossyText(context, command, sender);
        const PersonalResult result =
            SendPersonal(sender, db, menus, mobiles, phones, options, values.limits,
                         ForbiddenWords::load(ForbiddenWords::defaultFile()), onlineWith(values));
        const int status = reportSend(context, command, result.send, result.summary());
        return result.tooLong && status != kExitUsage ? kExitFailure : status;
    } catch (const DbError &e) {
        return fail(context, command, e.message());
    }
}

int runSendSheet(CliContext &context, const QStringList &arguments)
{
    const char *command = "send-sheet";
    QStringList rest = arguments;
    SheetSmsSource source;
    bool missing = false;
    CliArgs::take(rest, QStringLiteral("--sheet"), &source.sheet, &missing);
    const bool hasNumber = CliArgs::take(rest, QStringLiteral("--number"), &source.numberColumn, &missing);
    const bool hasText = CliArgs::take(rest, QStringLiteral("--text"), &source.textColumn, &missing);
    CliArgs::take(rest, QStringLiteral("--time"), &source.timeColumn, &missing);
    source.header = !CliArgs::takeFlag(rest, QStringLiteral("--no-header"));
    const bool drafts = CliArgs::takeFlag(rest, QStringLiteral("--drafts"));
    const bool allowLossy = CliArgs::takeFlag(rest, QStringLiteral("--allow-lossy"));
    const bool keepGoing = CliArgs::takeFlag(rest, QStringLiteral("--keep-going"));
    if (missing)
        return usage(context, command, QStringLiteral("an option is missing its value"));
    if (rest.size() != 1 || rest.constFirst().startsWith(QLatin1String("--")))
        return usage(context, command, QStringLiteral("give one workbook FILE"));
    if (!hasNumber || !hasText)
        return usage(context, command, QStringLiteral("--number COLUMN and --text COLUMN are needed"));
    source.path = rest.constFirst();

    SheetSmsRows read;
    QString error;
    if (!ReadSheetSmsRows(source, 0, read, &error))
        return fail(context, command, error);
    if (read.emptyNumbers > 0)
        context.err << "moyun-cli " << command << ": " << read.emptyNumbers << " rows without a number were left out\n";
    context.err.flush();

    AppDatabase database;
    if (!OpenCliDatabase(context, command, database))
        return kExitFailure;
    Database &db = database.connection();
    if (drafts) {
        // Drafts need no login.
        const SheetDraftsResult saved = SaveSheetDrafts(db, read.rows);
        if (saved.busy)
            return fail(context, command, saved.error);
        context.out << "已保存 " << saved.saved << " 条短信到草稿箱。";
        if (saved.failed > 0)
            context.out << "另有 " << saved.failed << " 条没有保存：" << saved.error;
        context.out << '\n';
        context.out.flush();
        return saved.failed == 0 ? kExitOk : kExitFailure;
    }

    Account account;
    if (const int status = prepareAccount(context, command, account))
        return status;
    SendAccount values;
    if (!goOnline(context, command, account, values))
        return kExitFailure;
    try {
        SmsSender sender(db, account.api);
        stopWhenGatewayDown(context, command, sender, keepGoing);
        if (allowLossy)
            allowLossyText(context, command, sender);
        SheetSendResult result =
            SendSheetRows(sender, db, read.rows, ForbiddenWords::load(ForbiddenWords::defaultFile()), values.limits,
                          onlineWith(values), QDateTime::currentDateTime(), OptOutHint());
        result.emptyNumbers = read.emptyNumbers;
        return reportSend(context, command, result.send, result.summary());
    } catch (const DbError &e) {
        return fail(context, command, e.message());
    }
}

int runBoxes(CliContext &context, const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return usage(context, "boxes", QStringLiteral("unexpected argument ") + arguments.constFirst());
    AppDatabase database;
    if (!OpenCliDatabase(context, "boxes", database))
        return kExitFailure;
    try {
        for (int i = 0; i < kBoxCount; ++i) {
            const BoxInfo &box = boxInfo(Box(i));
            context.out << box.table << '\t' << box.name << '\t' << BoxRowCount(database.connection(), box.box);
            const UnknownPages unknown = CountUnknown(database.connection(), box.box);
            if (unknown.rows > 0)
                context.out << "\t结果未知 " << unknown.rows << " 行 " << unknown.numbers << " 条";
            context.out << '\n';
        }
        context.out
            << "MYN_ViceTableRecord\t"
            << database.connection().queryValue(QStringLiteral("select count(*) from MYN_ViceTableRecord")).toLongLong()
            << '\n';
    } catch (const DbError &e) {
        return fail(context, "boxes", e.message());
    }
    context.out.flush();
    return kExitOk;
}

int runResend(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    const bool includeUnknown = CliArgs::takeFlag(rest, QStringLiteral("--include-unknown"));
    const QString which = rest.value(0);
    if (rest.size() != 1 || (which != QLatin1String("outbox") && which != QLatin1String("failed")))
        return usage(context, "resend", QStringLiteral("say which box: outbox or failed"));
    const Box box = which == QLatin1String("outbox") ? Box::Out : Box::Failed;
    Account account;
    if (const int status = prepareAccount(context, "resend", account))
        return status;
    AppDatabase database;
    if (!OpenCliDatabase(context, "resend", database))
        return kExitFailure;
    if (BoxRowCount(database.connection(), box) == 0) {
        context.out << boxInfo(box).name << "中没有短信。\n";
        context.out.flush();
        return kExitOk;
    }
    // No login for a resend that would have to wait (the resend's own claim still decides).
    const QString busy = BoxesBusyText(database.file(), ResendBoxes(box), QStringLiteral("重新发送"));
    if (!busy.isEmpty())
        return fail(context, "resend", busy);
    SendAccount values;
    if (!goOnline(context, "resend", account, values))
        return kExitFailure;
    ResendTotals totals;
    try {
        totals = ResendBox(database.connection(), account.api, values.name, values.password, box, {}, nullptr,
                           includeUnknown, values.limits.longSmsFeeChars);
    } catch (const DbError &e) {
        return fail(context, "resend", e.message());
    }
    if (!totals.busy.isEmpty())
        return fail(context, "resend", totals.busy);
    context.out << totals.summary() << '\n';
    context.out.flush();
    if (totals.skippedUnknown > 0)
        context.err << "moyun-cli resend: rows whose result is unknown were left; --include-unknown sends them too\n";
    if (!totals.writeError.isEmpty())
        return failedRecord(context, "resend", totals.writeError, totals.kept);
    return totals.refused == 0 ? kExitOk : kExitGatewayCode;
}

} // namespace

int RunReceiveStore(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    CliArgs::takeFlag(rest, QStringLiteral("--store"));
    if (!rest.isEmpty())
        return usage(context, "receive", QStringLiteral("unexpected argument ") + rest.constFirst());
    Account account;
    if (const int status = prepareAccount(context, "receive", account))
        return status;
    AppDatabase database;
    if (!OpenCliDatabase(context, "receive", database))
        return kExitFailure;
    const ReceiveResult result = ReceiveIntoInbox(database.connection(), account.api, account.name, account.password);
    if (!result.busy.isEmpty())
        return fail(context, "receive", result.busy);
    context.out << ReceiveStatusText(result) << '\n';
    context.out.flush();
    if (!result.writeError.isEmpty())
        return failedRecord(context, "receive", result.writeError, result.kept);
    if (result.failed)
        return fail(context, "receive", QStringLiteral("the fetch ended on a failed exchange"));
    return kExitOk;
}

MOYUN_CLI_COMMAND(
    "send",
    "(--to N1,N2,... | --to-file FILE) --text TEXT [--page-pattern P] [--long] "
    "[--at \"yyyy-mm-dd hh:mm:ss\"] [--allow-lossy] [--keep-going]  send through the outbox of --home, as the "
    "send window does (a text with characters GBK cannot carry only with --allow-lossy; a gateway that cannot be "
    "reached stops the send, the rest staying in the outbox, unless --keep-going)",
    runSend);
MOYUN_CLI_COMMAND(
    "send-personal",
    "--template TEXT (--group ID [--children] | --contacts ID,...) [--page-pattern P] [--long] "
    "[--at \"yyyy-mm-dd hh:mm:ss\"] [--preview] [--allow-lossy] [--keep-going]  send each contact its own copy "
    "of the template, <%caption%> filled from the fields of the current view (--preview prints "
    "the pages instead)",
    runSendPersonal);
MOYUN_CLI_COMMAND(
    "send-sheet",
    "FILE [--sheet NAME] [--no-header] --number COLUMN --text COLUMN [--time COLUMN] [--drafts] [--allow-lossy] "
    "[--keep-going]  send every row of the worksheet (a column by its header text or as F1, F2, ...) as its own "
    "message, at its time when it has one, or save all rows as drafts (--drafts, no login)",
    runSendSheet);
MOYUN_CLI_COMMAND("boxes", " the row count of each box of --home", runBoxes);
MOYUN_CLI_COMMAND("resend",
                  "[--include-unknown] outbox|failed  submit every row of the box again (rows whose result is "
                  "unknown only with --include-unknown)",
                  runResend);
