#include "sending/SmsSender.h"

#include "sending/Mailboxes.h"
#include "sending/PageStates.h"
#include "sending/PendingWrites.h"
#include "sending/RecipientList.h"

#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QUuid>

SmsSender::SmsSender(Database &db, TBCS_API &api) : m_db(db), m_api(api) {}

const Clock &SmsSender::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

QString SmsSender::newSign()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

SendResult SmsSender::send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                           const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline)
{
    SendResult result;
    const ListCounts counts{mobiles.size(), mobiles.tickedCount(), phones.size(), phones.tickedCount()};
    result.numbers = counts.mobileTicked + counts.phsTicked;

    result.refusal = CheckBeforeOnline(counts, options, current, words, clock().now());
    if (!result.refusal.passed())
        return result;
    // No resend or clearing moves the pages of this send meanwhile; other
    // sends may run beside it.
    const BoxClaim claim =
        BoxClaim::take(m_db.fileName(), kSendBoxes, QStringLiteral("发送短信"), BoxClaim::Mode::Shared);
    if (!claim.held()) {
        result.refusal = {SendCheck::BoxesBusy, claim.refusal(), 0};
        return result;
    }

    SendAccount account;
    account.limits = current;
    if (!goOnline || !goOnline(account)) {
        result.refusal = {SendCheck::Offline, QString(), 0};
        return result;
    }
    result.refusal = CheckBalance(counts, options, account.limits);
    if (!result.refusal.passed())
        return result;

    m_sendSign = newSign();
    std::vector<ListPlan> plans;
    plans.push_back(plan(SendProgress::Mobiles, mobiles, MobilePages(options, account.limits.mobilePageChars)));
    plans.push_back(plan(SendProgress::Phones, phones, PhsPages(options)));
    const QString sendTime = options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString();
    if (!fileAll(plans, sendTime, result)) {
        result.numbers = 0;
        return result;
    }
    for (const ListPlan &list : plans)
        if (!sendList(list, options, account, result))
            break;
    // A stopped send reports what it reached, not numbers never submitted,
    // and a cancelled one takes those out of the outbox again.
    if (result.cancelled || !result.writeError.isEmpty())
        result.numbers = result.reached;
    if (result.cancelled)
        withdrawUnsubmitted();
    return result;
}

SmsSender::ListPlan SmsSender::plan(SendProgress::List which, const RecipientList &list, const QStringList &pages) const
{
    ListPlan plan;
    plan.which = which;
    plan.list = &list;
    plan.pages = pages;
    // The batches are planned up front, so the lists may change while the
    // window handles events during the send without touching what is sent.
    plan.batches = PlanBatches(list);
    plan.signs.reserve(qsizetype(plan.batches.size()) * pages.size());
    for (size_t b = 0; b < plan.batches.size(); ++b)
        for (int p = 0; p < pages.size(); ++p)
            plan.signs.append(newSign());
    return plan;
}

void SmsSender::pump()
{
    if (m_waiter)
        m_waiter->pump();
}

bool SmsSender::fileAll(const std::vector<ListPlan> &plans, const QString &sendTime, SendResult &result)
{
    QString error;
    const SpillingWrite spilling(m_db); // every page of the send in one commit
    const bool filed = WriteWhenFree(
        m_db,
        [&] {
            Statement box = m_db.prepare(
                QStringLiteral("INSERT INTO MYN_OutBox(ArticleCount,SmsContent,ViceTableSign) VALUES(?,?,?)"));
            Statement boxScheduled = m_db.prepare(QStringLiteral(
                "INSERT INTO MYN_OutBox(ArticleCount,SmsContent,SendTime,ViceTableSign) VALUES(?,?,?,?)"));
            Statement recipient =
                m_db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
            Statement state =
                m_db.prepare(QStringLiteral("INSERT INTO MYN_PageState(ViceTableSign,State,SendSign) VALUES(?,?,?)"));
            for (const ListPlan &plan : plans)
                for (size_t b = 0; b < plan.batches.size(); ++b) {
                    for (int p = 0; p < plan.pages.size(); ++p)
                        fileRows(plan.batches[b].numbers, plan.sign(b, p), plan.pages.at(p), sendTime, box,
                                 boxScheduled, recipient, state);
                    pump();
                }
        },
        &error, [this] { pump(); });
    if (!filed) {
        qWarning() << "filing the send in the outbox failed:" << error;
        result.writeError = error;
        result.filingFailed = true;
    }
    return filed;
}

void SmsSender::fileRows(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime,
                         Statement &box, Statement &boxScheduled, Statement &recipient, Statement &state)
{
    if (sendTime.isEmpty()) {
        box.bind(1, int(numbers.size())).bind(2, page).bind(3, sign);
        box.exec();
        box.reset();
    } else {
        boxScheduled.bind(1, int(numbers.size())).bind(2, page).bind(3, sendTime).bind(4, sign);
        boxScheduled.exec();
        boxScheduled.reset();
    }
    recipient.bind(1, sign);
    for (const QString &number : numbers) {
        recipient.bind(2, number);
        recipient.exec();
        recipient.reset();
    }
    state.bind(1, sign).bind(2, int(PageState::NeverSubmitted)).bind(3, m_sendSign);
    state.exec();
    state.reset();
}

bool SmsSender::sendList(const ListPlan &plan, const MessageOptions &options, const SendAccount &account,
                         SendResult &result)
{
    const RecipientList &list = *plan.list;
    if (list.isEmpty())
        return true;
    SendProgress progress;
    progress.list = plan.which;
    progress.total = list.size();
    auto report = [&](int position) {
        progress.position = position;
        progress.sent = result.sent;
        progress.failed = result.failed;
        return !m_progress || m_progress(progress);
    };
    if (!report(0)) {
        result.cancelled = true;
        return false;
    }

    ExchangeThread exchanges(m_waiter);
    InFlight inFlight;
    for (size_t b = 0; b < plan.batches.size(); ++b) {
        const Batch &batch = plan.batches[b];
        for (int p = 0; p < plan.pages.size(); ++p) {
            const QString &sign = plan.sign(b, p);
            if (!beforeRequest(exchanges, inFlight, sign, result))
                return false;
            inFlight = {sign, int(batch.numbers.size()), true, 1, false};
            startExchange(exchanges, inFlight, batch.numbers, plan.pages.at(p), options, account);
            ++result.requests;
        }
        result.reached += int(batch.numbers.size());
        const bool last = b + 1 == plan.batches.size();
        if (last && !settleLast(exchanges, inFlight, result))
            return false;
        if (!report(last ? list.size() : batch.lastPosition) && !last) {
            if (!settleLast(exchanges, inFlight, result))
                return false;
            result.cancelled = true;
            return false;
        }
    }
    if (plan.batches.empty())
        report(list.size());
    return true;
}

namespace {

AnsweredPage answerOf(const QString &sign, int gatewayResult, bool unknown)
{
    AnsweredPage page;
    page.from = Box::Out;
    page.to = gatewayResult == 0 ? Box::Sent : Box::Failed;
    page.column = QStringLiteral("ViceTableSign");
    page.key = sign;
    page.sign = sign;
    page.unknown = unknown;
    return page;
}

} // namespace

bool SmsSender::beforeRequest(ExchangeThread &exchanges, InFlight &inFlight, const QString &sign, SendResult &result)
{
    const bool answered = inFlight.active;
    AnsweredPage page;
    if (answered) {
        finishExchange(exchanges, inFlight, result);
        page = answerOf(inFlight.sign, inFlight.result, inFlight.unknown);
        inFlight = {};
    }
    QString error;
    const bool written = WriteWhenFree(
        m_db,
        [&] {
            if (answered)
                FileAnsweredPage(m_db, page);
            SetPageState(m_db, sign, PageState::Unknown);
        },
        &error, [this] { pump(); });
    if (written)
        return true;
    if (answered)
        keepAnswer(page, error, result);
    if (result.writeError.isEmpty())
        result.writeError = error;
    return false;
}

bool SmsSender::settleLast(ExchangeThread &exchanges, InFlight &inFlight, SendResult &result)
{
    if (!inFlight.active)
        return true;
    finishExchange(exchanges, inFlight, result);
    const AnsweredPage page = answerOf(inFlight.sign, inFlight.result, inFlight.unknown);
    inFlight = {};
    QString error;
    if (WriteWhenFree(
            m_db, [&] { FileAnsweredPage(m_db, page); }, &error, [this] { pump(); }))
        return true;
    keepAnswer(page, error, result);
    if (result.writeError.isEmpty())
        result.writeError = error;
    return false;
}

void SmsSender::keepAnswer(const AnsweredPage &page, const QString &error, SendResult &result)
{
    qWarning() << "the answer for" << page.sign << "could not be filed:" << error;
    QString journalError;
    if (KeepPending(page, &journalError)) {
        ++result.keptPending;
        return;
    }
    // Its state "result unknown" stays: no resend repeats it unasked.
    qWarning() << "the answer for" << page.sign << "could not be kept either:" << journalError;
    result.writeError = error + QStringLiteral("; ") + journalError;
}

void SmsSender::withdrawUnsubmitted()
{
    QString error;
    if (!WriteWhenFree(
            m_db, [this] { WithdrawUnsubmitted(m_db, m_sendSign); }, &error, [this] { pump(); }))
        qWarning() << "the pages never submitted stay in the outbox:" << error;
}

void SmsSender::startExchange(ExchangeThread &exchanges, InFlight &inFlight, const QStringList &numbers,
                              const QString &page, const MessageOptions &options, const SendAccount &account)
{
    const QString schedule = options.scheduled ? WireScheduleTime(options.scheduleAt) : QString();
    InFlight *answer = &inFlight;
    TBCS_API *api = &m_api;
    const bool longMode = options.longMode;
    exchanges.start([=] {
        TSendSmsResponse response;
        bool unknown = false;
        try {
            SubmitPage::Submit(*api, account.name, account.password, numbers, page, longMode, schedule, response);
        } catch (const EBCS_Error &e) {
            response.Result = 1;
            unknown = e.requestMayHaveArrived();
        }
        answer->result = response.Result;
        answer->unknown = unknown || IsUnreadableResult(response.Result);
    });
}

void SmsSender::finishExchange(ExchangeThread &exchanges, InFlight &inFlight, SendResult &result)
{
    exchanges.wait();
    (inFlight.result == 0 ? result.sent : result.failed) += inFlight.size;
    if (inFlight.unknown)
        result.unknown += inFlight.size;
}

bool SmsSender::fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page,
                             const QString &sendTime)
{
    ListPlan single;
    single.pages = QStringList{page};
    single.batches.push_back({numbers, int(numbers.size())});
    single.signs = QStringList{sign};
    if (m_sendSign.isEmpty())
        m_sendSign = newSign();
    SendResult result;
    return fileAll({single}, sendTime, result);
}

bool SmsSender::submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                            const MessageOptions &options, const SendAccount &account)
{
    ExchangeThread exchanges(m_waiter);
    InFlight inFlight;
    SendResult result;
    if (!beforeRequest(exchanges, inFlight, sign, result))
        return false;
    inFlight = {sign, int(numbers.size()), true, 1, false};
    startExchange(exchanges, inFlight, numbers, page, options, account);
    settleLast(exchanges, inFlight, result);
    return result.sent > 0;
}
