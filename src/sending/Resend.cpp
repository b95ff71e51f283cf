/*
 * Sends rows of a box again through the gateway, one request a row, and moves each submitted row
 * to the sent or the failed box. ResendRow and ResendBox claim the boxes first and then share
 * resendClaimedRow, which reads the row, drops opted-out numbers, marks a signed page as unknown,
 * submits it and files the answer, or keeps the answer in the journal when filing fails.
 * ResendTotals adds up the outcomes of a run and turns them into the closing text.
 */
#include "sending/Resend.h"

#include "sending/OptOut.h"
#include "sending/PageStates.h"
#include "sending/PendingWrites.h"
#include "sending/SendPlan.h"

#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"

#include <QDebug>

void ResendTotals::add(const ResendOutcome &outcome)
{
    // Opted-out numbers count even when nothing was submitted; the sums below the return are for
    // requests that were tried.
    optedOut += outcome.optedOut;
    if (!outcome.submitted)
        return;
    (outcome.accepted ? accepted : refused) += outcome.numbers;
    // An unknown outcome has a non-zero result, so its numbers are in refused as well: unknown is
    // a part of that sum, not a third group.
    unknown += outcome.unknown ? outcome.numbers : 0;
    // The charge is per number: 50 numbers with a text that counts as 2 messages add 100.
    if (outcome.accepted)
        charged += qint64(outcome.numbers) * outcome.charge;
    else
        refusedBy[outcome.result] += outcome.numbers;
    ++rows;
}

QString ResendTotals::summary() const
{
    // Every row is one page: its numbers are its pages.
    SendTally tally;
    tally.numbers = accepted + refused;
    tally.sent = accepted;
    tally.failed = refused;
    tally.unknown = unknown;
    tally.charged = charged;
    tally.refusedBy = refusedBy;
    QString text = SendSummary(tally, false);
    if (skippedUnknown > 0)
        text += QStringLiteral("另有结果未知的短信 ") + QString::number(skippedUnknown) +
                QStringLiteral(" 条（可能已送达）未重新发送。");
    if (optedOut > 0)
        text += QStringLiteral("\n已退订的 ") + QString::number(optedOut) + QStringLiteral(" 个号码没有发送。");
    return text;
}

QString ResendScheduleTime(const QString &sendTime, bool isNull)
{
    // A NULL, empty or unparsable time ends in the fixed string below; a valid one is passed on as
    // the schedule.
    const QDateTime at = isNull ? QDateTime() : ParseDbDateTime(sendTime.trimmed());
    if (!at.isValid())
        return QStringLiteral("18991230000000");
    return WireScheduleTime(at);
}

bool FitsShortContent(const QString &text)
{
    // The limit is in GBK bytes, not characters: 70 Chinese characters at two bytes each make 140
    // and still fit, and one more letter makes the text long.
    return TextCodec::gbkLength(text) <= 140;
}

namespace {

const QString kResendCommand = QStringLiteral("重新发送");

// ResendRow with the boxes claimed.
ResendOutcome resendClaimedRow(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                               qint64 id, ExchangeWaiter *waiter, int longSmsFeeChars, const NumberSet &optedOut)
{
    ResendOutcome outcome;
    QString sign, phone, content, sendTime;
    bool timeIsNull = true;
    int articleCount = 0;
    {
        Statement row = db.prepare(QStringLiteral("SELECT ArticleCount,MobilePhone,SmsContent,SendTime,ViceTableSign "
                                                  "FROM ") +
                                   boxInfo(box).table + QStringLiteral(" WHERE ID=?"));
        row.bind(1, id);
        if (!row.step()) {
            // The row may have been removed after its ID was listed; nothing is sent then.
            outcome.gone = true;
            return outcome;
        }
        articleCount = int(row.integer(0));
        phone = row.text(1).trimmed();
        content = row.text(2).trimmed();
        timeIsNull = row.isNull(3);
        sendTime = row.text(3);
        sign = row.text(4).trimmed();
    }

    QStringList numbers;
    int count = articleCount;
    // A signed row has its numbers in MYN_ViceTableRecord, and count follows what is found there,
    // not ArticleCount. A row without a sign carries its one number itself.
    if (!sign.isEmpty()) {
        Statement list = db.prepare(QStringLiteral("SELECT MobilePhone FROM MYN_ViceTableRecord WHERE ViceTableSign=? "
                                                   "ORDER BY ID"));
        list.bind(1, sign);
        while (list.step())
            numbers.append(list.text(0));
        count = int(numbers.size());
        outcome.numbers = count;
    } else {
        numbers.append(phone);
        outcome.numbers = 1;
    }
    // Numbers that opted out since are left out; a row of only such numbers
    // stays where it is, neither sent nor charged.
    if (optedOut.size() > 0) {
        const qsizetype before = numbers.size();
        // Of 5 numbers with 2 opted out, 3 remain; count and outcome.numbers are set to 3 below,
        // so the request and the charge leave the others out.
        numbers.removeIf([&optedOut](const QString &number) { return IsOptedOut(number, optedOut); });
        outcome.optedOut = int(before - numbers.size());
        if (numbers.isEmpty())
            return outcome;
        if (sign.isEmpty())
            phone = numbers.constFirst();
        count = int(numbers.size());
        outcome.numbers = count;
    }

    // The request may go out only once its row says so.
    if (!sign.isEmpty() && !WriteWhenFree(
                               db, [&] { SetPageState(db, sign, PageState::Unknown); }, &outcome.writeError,
                               [waiter] {
                                   if (waiter)
                                       waiter->pump();
                               }))
        return outcome;

    // From here a signed page stands as unknown in the database. Should the program end before the
    // answer is filed, that mark tells that the request may have gone out.
    const QString schedule = ResendScheduleTime(sendTime, timeIsNull);
    const bool asLong = !FitsShortContent(content);
    TSendSmsResponse response;
    bool unknown = false;
    ExchangeThread(waiter).run([&] {
        try {
            const QString listText = sign.isEmpty() ? phone : SubmitPage::JoinNumbers(numbers);
            if (asLong)
                api.SendTimeLongSms(account, password, listText, count, schedule, content, SubmitPage::kSendFlag,
                                    response);
            else
                api.SendTimeSms(account, password, listText, count, schedule, content, SubmitPage::kSendFlag, response);
        } catch (const EBCS_Error &e) {
            // An exchange that throws counts as refused with result 1. It is unknown just when the
            // request may have arrived; otherwise the page is filed as a plain failure.
            response.Result = 1;
            unknown = e.requestMayHaveArrived();
        }
    });
    outcome.submitted = true;
    outcome.result = response.Result;
    outcome.charge = ChargedMessages(content, asLong, longSmsFeeChars);
    outcome.accepted = response.Result == 0;
    outcome.unknown = unknown || IsUnreadableResult(response.Result);

    AnsweredPage page;
    page.from = box;
    // An unknown outcome goes to the failed box too, its state telling it apart there. A row
    // refused again in the failed box has equal from and to, so it stays in place and just its
    // state changes.
    page.to = outcome.accepted ? Box::Sent : Box::Failed;
    page.column = QStringLiteral("ID");
    page.key = id;
    page.sign = sign;
    page.unknown = outcome.unknown;
    QString error;
    if (WriteWhenFree(
            db, [&] { FileAnsweredPage(db, page); }, &error))
        return outcome;
    qWarning() << "the answer for row" << id << "of" << boxInfo(box).table << "could not be filed:" << error;
    QString journalError;
    // The gateway has already answered, so the answer is kept for a later opening of the database.
    // writeError is set even when that works, which is what ends a ResendBox run.
    outcome.kept = KeepPending(page, &journalError);
    outcome.writeError = outcome.kept ? error : error + QStringLiteral("; ") + journalError;
    return outcome;
}

} // namespace

ResendOutcome ResendRow(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                        qint64 id, ExchangeWaiter *waiter, int longSmsFeeChars)
{
    // The claim lives until the function returns, so it covers reading, sending and filing the
    // row.
    const BoxClaim claim = BoxClaim::take(db.fileName(), ResendBoxes(box), kResendCommand);
    if (!claim.held()) {
        ResendOutcome refused;
        refused.busy = claim.refusal();
        return refused;
    }
    return resendClaimedRow(db, api, account, password, box, id, waiter, longSmsFeeChars, LoadOptOutNumbers(db));
}

ResendTotals ResendBox(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                       const std::function<bool(int, int)> &progress, ExchangeWaiter *waiter, bool includeUnknown,
                       int longSmsFeeChars)
{
    QList<qint64> ids;
    ResendTotals totals;
    const BoxClaim claim = BoxClaim::take(db.fileName(), ResendBoxes(box), kResendCommand);
    if (!claim.held()) {
        totals.busy = claim.refusal();
        return totals;
    }
    {
        // The LEFT JOIN keeps rows that have no state; their State is NULL and they are resent
        // like never-submitted ones.
        Statement rows = db.prepare(QStringLiteral("SELECT b.ID, s.State, b.ArticleCount FROM ") + boxInfo(box).table +
                                    QStringLiteral(" b LEFT JOIN MYN_PageState s ON s.ViceTableSign = b.ViceTableSign "
                                                   "ORDER BY b.SendTime DESC"));
        while (rows.step()) {
            const bool unknown = !rows.isNull(1) && rows.integer(1) == int(PageState::Unknown);
            // The skipped total counts numbers, not rows: a skipped page with an ArticleCount of
            // 30 adds 30.
            if (unknown && !includeUnknown)
                totals.skippedUnknown += int(rows.integer(2));
            else
                ids.append(rows.integer(0));
        }
    }
    // Loaded once, so the whole run works from the same list. The IDs were collected beforehand
    // because each resend can move its row out of the table.
    const NumberSet optedOut = LoadOptOutNumbers(db);
    for (int i = 0; i < ids.size(); ++i) {
        // progress hears the 1-based position before the row is sent; false ends the run with that
        // row untouched.
        if (progress && !progress(i + 1, int(ids.size())))
            break;
        const ResendOutcome outcome =
            resendClaimedRow(db, api, account, password, box, ids.at(i), waiter, longSmsFeeChars, optedOut);
        totals.add(outcome);
        totals.kept += outcome.kept ? 1 : 0;
        // While the database takes no writes, further rows would be sent without their answers
        // being filed, so the run stops at the first such row and returns the totals so far.
        if (!outcome.writeError.isEmpty()) {
            totals.writeError = outcome.writeError;
            break;
        }
    }
    return totals;
}
