// moyun-cli's gateway commands: one request each to the gateway, with the
// answer as one line of key=value pairs starting with result=<code>, then
// the result's text on a line of its own (when the code has one).
// Exit status: 0 for result 0, 2 for another code, 1 when the exchange
// failed (its text on stderr), 64 for a usage error; login exits 3 when the
// account state keeps the user out, as the login dialog does, with the
// dialog's text instead of the result's.

#include "cli/CliCommand.h"
#include "cli/GatewayClientSetup.h"
#include "cli/SendCommands.h"

#include "app/LoginRules.h"

#include "gateway/BCS_API.h"
#include "gateway/BalancePoints.h"
#include "gateway/GatewayRecords.h"
#include "gateway/ResultCodes.h"
#include "gateway/SubmitPage.h"
#include "platform/TextCodec.h"
#include "sending/Inbox.h"

#include "BuildSettings.h"

#include <QDateTime>
#include <QRegularExpression>
#include <optional>

#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<const char *, QString>>;

using CliOutput::quoted;
using CliOutput::usage;

int report(CliContext &context, qint32 result, const Pairs &pairs = {})
{
    context.out << "result=" << result;
    if (result == 0) // the fields behind a refusal mean nothing
        for (const auto &pair : pairs)
            context.out << ' ' << pair.first << '=' << quoted(pair.second);
    context.out << '\n';
    if (const auto message = ResultMessageFor(result))
        context.out << message->text << '\n';
    context.out.flush();
    return result == 0 ? kExitOk : kExitGatewayCode;
}

int failed(CliContext &context, const char *command, const EBCS_Error &error)
{
    context.err << "moyun-cli " << command << ": " << error.Message() << '\n';
    context.err.flush();
    return kExitFailure;
}

// What every gateway command needs: a configured client and the account.
struct Session {
    TBCS_API api;
    QString account;
    QString password;
};

// Checks the options common to all commands; 0 when the session is ready,
// else the exit status.
int open(CliContext &context, const char *command, const QStringList &rest, Session &session)
{
    if (!rest.isEmpty())
        return usage(context, command, QStringLiteral("unexpected argument ") + rest.constFirst());
    if (context.account.isEmpty())
        return usage(context, command, QStringLiteral("--account NAME is needed"));
    QString error;
    if (!ConfigureGatewayClient(context, session.api, &error))
        return usage(context, command, error);
    session.account = context.account;
    session.password =
        context.password("MOYUN_PASSWORD", QStringLiteral("Password for ") + context.account + QStringLiteral(": "));
    return 0;
}

// Opens the session and runs one exchange; the exit status when either
// fails, else nothing and the answer is in the response the exchange filled.
template<typename Exchange>
std::optional<int> exchange(CliContext &context, const char *command, const QStringList &rest, Exchange run)
{
    Session s;
    if (const int status = open(context, command, rest, s))
        return status;
    try {
        run(s);
    } catch (const EBCS_Error &e) {
        return failed(context, command, e);
    }
    return std::nullopt;
}

int runLogin(CliContext &context, const QStringList &arguments)
{
    TLoginResponse r;
    if (const auto status =
            exchange(context, "login", arguments, [&](Session &s) { s.api.Login(s.account, s.password, r); }))
        return *status;
    const AccountStateOutcome state = accountStateOutcome(r.AccountState);
    if (r.Result != 0 || state.loggedIn)
        return report(context, r.Result, {{"state", QString::number(r.AccountState)}});
    context.out << "result=0 state=" << r.AccountState << '\n' << state.refusal << '\n';
    context.out.flush();
    return kExitAccountState;
}

int runBalance(CliContext &context, const QStringList &arguments)
{
    TQueryBalanceResponse r;
    if (const auto status =
            exchange(context, "balance", arguments, [&](Session &s) { s.api.QueryBalance(s.account, s.password, r); }))
        return *status;
    if (r.Result != 0)
        return report(context, r.Result);
    const auto points = BalancePointsFromText(r.BalanceText);
    if (!points) {
        report(context, r.Result, {{"balance", r.BalanceText}});
        context.err << "moyun-cli balance: the balance " << quoted(r.BalanceText)
                    << " is not an amount with at most two decimals\n";
        context.err.flush();
        return kExitFailure;
    }
    return report(context, r.Result, {{"balance", r.BalanceText}, {"points", QString::number(*points)}});
}

int runFee(CliContext &context, const QStringList &arguments)
{
    TSMSFeeInfoResponse r;
    if (const auto status =
            exchange(context, "fee", arguments, [&](Session &s) { s.api.GetSMSFeeInfo(s.account, s.password, r); }))
        return *status;
    return report(context, r.Result, {{"fee", r.FeeText}, {"pageChars", QString::number(r.MobilePageChars)}});
}

int runAgent(CliContext &context, const QStringList &arguments)
{
    TTagentInfoResponse r;
    if (const auto status =
            exchange(context, "agent", arguments, [&](Session &s) { s.api.GetTagentInfo(s.account, s.password, r); }))
        return *status;
    return report(context, r.Result, {{"agent", r.AgentInfo}});
}

int runLongSms(CliContext &context, const QStringList &arguments)
{
    TLongSmsInfoResponse r;
    if (const auto status = exchange(context, "longsms", arguments,
                                     [&](Session &s) { s.api.getLONGSMSINFO(s.account, s.password, r); }))
        return *status;
    return report(context, r.Result,
                  {{"maxChars", QString::number(r.LongSmsMaxChars)}, {"feeChars", QString::number(r.LongSmsFeeChars)}});
}

int runVersion(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString version = QString::fromUtf8(BuildSettings::ProgramVersion);
    bool missing = false;
    CliArgs::take(rest, QStringLiteral("--client-version"), &version, &missing);
    if (missing)
        return usage(context, "version", QStringLiteral("--client-version needs a value"));
    TClientNewVersInfoResponse r;
    if (const auto status = exchange(context, "version", rest, [&](Session &s) {
            s.api.GetClientNewVersInfo(s.account, s.password, version, r);
        }))
        return *status;
    return report(context, r.Result, {{"state", QString::number(r.VersionState)}, {"updateUrl", r.UpdateUrl}});
}

int runPassword(CliContext &context, const QStringList &arguments)
{
    Session s;
    if (const int status = open(context, "password", arguments, s))
        return status;
    const QString newPassword = context.password("MOYUN_NEW_PASSWORD", QStringLiteral("New password: "));
    if (newPassword.isEmpty())
        return usage(context, "password", QStringLiteral("no new password (MOYUN_NEW_PASSWORD or the terminal)"));
    TChangePasswordResponse r;
    try {
        s.api.ChangePassword(s.account, s.password, newPassword, r);
    } catch (const EBCS_Error &e) {
        return failed(context, "password", e);
    }
    return report(context, r.Result);
}

// One line per message: number, send time, text; a tab or line break inside
// a field becomes a space so that every message stays one line.
QString oneLine(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

int runReceive(CliContext &context, const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--store")))
        return RunReceiveStore(context, arguments);
    Session s;
    if (const int status = open(context, "receive", arguments, s))
        return status;
    const ReceiveResult result = FetchMessages(s.api, s.account, s.password, [&](const QList<TReceivedSms> &messages) {
        for (const TReceivedSms &m : messages)
            context.out << oneLine(m.MobilePhone) << '\t' << oneLine(m.SendTime) << '\t' << oneLine(m.Content) << '\n';
        context.out.flush();
        return int(messages.size());
    });
    if (result.failed)
        return failed(context, "receive", EBCS_Error(QStringLiteral("ReceiveSms error")));
    if (result.more) {
        context.err << "moyun-cli receive: more messages wait; run receive again\n";
        context.err.flush();
    }
    return kExitOk;
}

int runSubmit(CliContext &context, const QStringList &arguments)
{
    QStringList rest = arguments;
    QString to, text, at;
    bool missing = false;
    const bool hasTo = CliArgs::take(rest, QStringLiteral("--to"), &to, &missing);
    const bool hasText = CliArgs::take(rest, QStringLiteral("--text"), &text, &missing);
    CliArgs::take(rest, QStringLiteral("--at"), &at, &missing);
    const bool isLong = CliArgs::takeFlag(rest, QStringLiteral("--long"));
    if (missing)
        return usage(context, "submit", QStringLiteral("an option is missing its value"));
    if (!hasTo || !hasText)
        return usage(context, "submit", QStringLiteral("--to N1,N2,... and --text TEXT are needed"));
    QStringList numbers;
    for (const QString &number : to.split(QLatin1Char(',')))
        if (!number.trimmed().isEmpty())
            numbers << number.trimmed();
    if (numbers.isEmpty())
        return usage(context, "submit", QStringLiteral("--to names no number"));
    if (text.isEmpty())
        return usage(context, "submit", QStringLiteral("--text is empty"));
    const int width = isLong ? BcsLayout::LongContentWidth : BcsLayout::ShortContentWidth;
    if (TextCodec::gbkLength(text) > width)
        return usage(context, "submit",
                     QStringLiteral("the text is longer than one page (%1 bytes in GBK, at most %2)")
                         .arg(TextCodec::gbkLength(text))
                         .arg(width));
    if (!at.isEmpty()) {
        static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
        if (!digits.match(at).hasMatch() || !QDateTime::fromString(at, QStringLiteral("yyyyMMddHHmmss")).isValid())
            return usage(context, "submit", QStringLiteral("--at wants yyyymmddhhnnss, not ") + at);
    }
    Session s;
    if (const int status = open(context, "submit", rest, s))
        return status;

    static const char *const names[] = {"SendSms", "SendLongSms", "SendTimeSms", "SendTimeLongSms"};
    const auto operation = SubmitPage::PickOperation(isLong, !at.isEmpty());
    TSendSmsResponse r;
    try {
        SubmitPage::Submit(s.api, s.account, s.password, numbers, text, isLong, at, r);
    } catch (const EBCS_Error &e) {
        return failed(context, "submit", e);
    }
    return report(
        context, r.Result,
        {{"operation", QString::fromLatin1(names[int(operation)])}, {"numbers", QString::number(numbers.size())}});
}

} // namespace

MOYUN_CLI_COMMAND("login", " check the account and password (--account, MOYUN_PASSWORD)", runLogin);
MOYUN_CLI_COMMAND("balance", " the account balance and its points", runBalance);
MOYUN_CLI_COMMAND("fee", " the price of a message and the characters of a mobile page", runFee);
MOYUN_CLI_COMMAND("agent", " the service agent's text", runAgent);
MOYUN_CLI_COMMAND("longsms", " the long-message limits", runLongSms);
MOYUN_CLI_COMMAND("version", "[--client-version V]  whether a newer client exists", runVersion);
MOYUN_CLI_COMMAND("password", " change the account password to MOYUN_NEW_PASSWORD", runPassword);
MOYUN_CLI_COMMAND("receive",
                  "[--store]  fetch the messages waiting for the account: number, send time, text "
                  "(tab-separated); with --store into the inbox of --home",
                  runReceive);
MOYUN_CLI_COMMAND("submit", "--to N1,N2,... --text TEXT [--long] [--at yyyymmddhhnnss]  send one page to the numbers",
                  runSubmit);
