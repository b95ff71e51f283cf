/*
 * Carries a send from the ticked lists to the filed answers. Both public sends go through
 * sendLeavingOut, which unticks opted-out numbers, to sendTicked, which checks, goes online, plans
 * and files all pages in the outbox, then submits them list by list. One request at a time runs on
 * an ExchangeThread while the calling thread writes the database; they share Run's InFlight, whose
 * answer is read after the wait. A page is marked as of unknown result before its request leaves
 * and settled afterwards, so an interruption cannot make it look unsent. Stopped sends are then
 * counted and their remaining pages withdrawn or left.
 */
#include "sending/SmsSender.h"

#include "platform/TextCodec.h"

#include "sending/Mailboxes.h"
#include "sending/OptOut.h"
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

// Without a clock of its own the sender takes the system's; the schedule check gets its current
// time from here.
const Clock &SmsSender::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

// Returns a random UUID in braces and upper case. The same form serves two purposes: one sign per
// page, which ties its outbox row, recipient rows and state together, and one per send, which
// groups its pages.
QString SmsSender::newSign()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

SendResult SmsSender::send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                           const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline)
{
    // The null pointer stands for a send with one common text; sendTicked branches on it.
    return sendLeavingOut(mobiles, phones, nullptr, options, current, words, goOnline);
}

SendResult SmsSender::sendOwnCopies(const RecipientList &mobiles, const RecipientList &phones,
                                    const MakeCopies &makeCopies, const MessageOptions &options,
                                    const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline)
{
    return sendLeavingOut(mobiles, phones, &makeCopies, options, current, words, goOnline);
}

namespace {

// The gateway's schedule field for the send's own schedule: empty at once.
QString optionsSchedule(const MessageOptions &options)
{
    return options.scheduled ? WireScheduleTime(options.scheduleAt) : QString();
}

// Every text a send of own copies carries, for the GBK check.
QString CopiesText(const OwnCopies &copies)
{
    // Joins the pages of every copy into one string, so that the user is asked about missing
    // characters once for the whole send, not once per contact.
    QString text;
    for (const std::vector<OwnCopy> *list : {&copies.mobiles, &copies.phones})
        for (const OwnCopy &copy : *list)
            text += copy.pages.join(QString());
    return text;
}

} // namespace

SendResult SmsSender::sendLeavingOut(const RecipientList &mobiles, const RecipientList &phones,
                                     const MakeCopies *makeCopies, const MessageOptions &options,
                                     const AccountLimits &current, const ForbiddenWords &words,
                                     const GoOnline &goOnline)
{
    // Numbers that opted out are left out before anything else: they are
    // neither sent, charged nor filed. The copies keep every entry in its
    // place (only unticked), so positions reached still match the window's.
    NumberSet optedOut;
    try {
        // A list that cannot be read stops the send. Going on with an empty set would submit to
        // numbers that opted out.
        optedOut = LoadOptOutNumbers(m_db);
    } catch (const DbError &e) {
        SendResult result;
        result.refusal = {SendCheck::OptOutUnreadable,
                          QStringLiteral("无法读取退订名单（") + e.message() +
                              QStringLiteral("），没有发送任何短信，请稍后再试。"),
                          0};
        return result;
    }
    // Lists are copied only when one of their ticked numbers is listed.
    if (TickedOptedOut(mobiles, optedOut) + TickedOptedOut(phones, optedOut) == 0)
        return sendTicked(mobiles, phones, makeCopies, options, current, words, goOnline, 0);
    RecipientList keptMobiles = mobiles;
    RecipientList keptPhones = phones;
    const int left = LeaveOutOptedOut(keptMobiles, optedOut) + LeaveOutOptedOut(keptPhones, optedOut);
    // The number left out travels along so that sendTicked can tell "all opted out" from "nothing
    // ticked".
    return sendTicked(keptMobiles, keptPhones, makeCopies, options, current, words, goOnline, left);
}

SendResult SmsSender::sendTicked(const RecipientList &mobiles, const RecipientList &phones,
                                 const MakeCopies *makeCopies, const MessageOptions &options,
                                 const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline,
                                 int optedOut)
{
    // No row is written before fileAll, so every refusal up to there can return without undoing
    // anything.
    SendResult result;
    result.optedOut = optedOut;
    const ListCounts counts{mobiles.size(), mobiles.tickedCount(), phones.size(), phones.tickedCount(), optedOut};
    result.numbers = counts.mobileTicked + counts.phsTicked;

    result.refusal = CheckBeforeOnline(counts, options, current, words, clock().now());
    if (!result.refusal.passed())
        return result;
    // The texts of own copies do not exist yet; they get the same check once makeCopies has built
    // them.
    if (!makeCopies && !lossyAllowed(options.text.trimmed(), result))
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
    // goOnline may replace the limits in account. From here on account.limits decides balance,
    // page length and charge, not the limits passed in. A missing callback counts as offline, and
    // the refusal carries no message.
    if (!goOnline || !goOnline(account)) {
        result.refusal = {SendCheck::Offline, QString(), 0};
        return result;
    }
    // Own copies are checked against the balance with their own pages, once made.
    if (!makeCopies) {
        result.refusal = CheckBalance(counts, options, account.limits);
        if (!result.refusal.passed())
            return result;
    }

    // Stored with the state of each page filed below; a cancelled send finds its unsubmitted pages
    // again by it.
    m_sendSign = newSign();
    std::vector<ListPlan> plans;
    OwnCopies copies;
    if (makeCopies) {
        copies = (*makeCopies)(account.limits, [this] { pump(); });
        if (!lossyAllowed(CopiesText(copies), result))
            return result;
        plans.push_back(planCopies(SendProgress::Mobiles, mobiles, copies.mobiles));
        plans.push_back(planCopies(SendProgress::Phones, phones, copies.phones));
        // Each batch of own copies holds one number, so batches are recipients here. Copies that
        // planCopies skipped drop out of the count.
        result.numbers = int(plans[0].batches.size() + plans[1].batches.size());
        // A stop point at the first page of the first plan makes pagesFrom count the whole send.
        result.refusal = CheckBalanceForPages(pagesFrom(plans, StopPoint{&plans.front(), 0, 0}), account.limits);
        if (!result.refusal.passed())
            return result;
    } else {
        plans.push_back(plan(SendProgress::Mobiles, mobiles, MobilePages(options, account.limits.mobilePageChars)));
        plans.push_back(plan(SendProgress::Phones, phones, PhsPages(options)));
    }
    const QString sendTime = options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString();
    // Everything is filed before the first request. When that fails nothing was submitted, hence
    // no numbers to report.
    if (!fileAll(plans, sendTime, result)) {
        result.numbers = 0;
        return result;
    }
    m_cancelled = false;
    // Declared before the guard below. Locals are destroyed in reverse order, so m_exchanges is
    // null again before the thread object goes.
    ExchangeThread exchanges(m_waiter);
    // cancel() reaches the exchange thread only while it exists, however the send ends.
    struct Reachable {
        std::atomic<ExchangeThread *> &slot;
        ~Reachable() { slot = nullptr; }
    } reachable{m_exchanges};
    m_exchanges = &exchanges;
    Run run;
    run.exchanges = &exchanges;
    bool finished = true;
    for (const ListPlan &list : plans)
        if (!sendList(list, options, account, run, result)) {
            finished = false;
            break;
        }
    // The answer to a page is normally filed along with the following page; the last one has no
    // successor and is settled here. A list that stopped early has already dealt with its own
    // request.
    if (finished)
        settleInFlight(run, result);

    countReached(plans, run, result);
    // A stopped send reports what it reached, not numbers never submitted;
    // a cancelled one takes those out of the outbox again.
    if (result.stopped()) {
        // Relies on countReached having run. Of 5000 numbers stopped after two batches of 1000,
        // reached is 2000 and 3000 are reported as not reached.
        result.notReached = result.numbers - result.reached;
        result.numbers = result.reached;
    }
    if (result.cancelled)
        withdrawUnsubmitted(run, result);
    else if (result.gatewayUnreachable)
        result.leftInOutbox = pagesFrom(plans, run.stop);
    return result;
}

// A text without missing characters passes unasked. Otherwise the m_lossyText callback decides,
// and without a callback the send is refused with a message. Both callers ask before anything is
// filed.
bool SmsSender::lossyAllowed(const QString &text, SendResult &result) const
{
    const QStringList lossy = TextCodec::charactersGbkLacks(text);
    if (lossy.isEmpty() || (m_lossyText && m_lossyText(lossy)))
        return true;
    // A user who answered No needs no further message.
    result.refusal = {SendCheck::LossyText, m_lossyText ? QString() : LossyTextRefusal(lossy), 0};
    return false;
}

void SmsSender::cancel()
{
    // The flag has to be set before the exchange is cut: finishExchange takes a failed exchange
    // for a cancelled one by this flag, and would otherwise count it as a gateway failure.
    m_cancelled = true;
    if (ExchangeThread *exchanges = m_exchanges.load())
        exchanges->cancel();
}

SmsSender::ListPlan SmsSender::plan(SendProgress::List which, const RecipientList &list, const QStringList &pages) const
{
    ListPlan plan;
    plan.which = which;
    // Just a pointer: the list must outlive the plan, since sendList reads its size for the
    // progress.
    plan.list = &list;
    plan.pages = pages;
    // The batches are planned up front, so the lists may change while the
    // window handles events during the send without touching what is sent.
    plan.batches = PlanBatches(list);
    signPages(plan);
    return plan;
}

SmsSender::ListPlan SmsSender::planCopies(SendProgress::List which, const RecipientList &list,
                                          const std::vector<OwnCopy> &copies)
{
    ListPlan plan;
    plan.which = which;
    plan.list = &list;
    for (const OwnCopy &copy : copies) {
        // Positions are 1-based: position 5 is row 4. The range is checked because the copies come
        // from a callback.
        const int row = copy.position - 1;
        if (row < 0 || row >= list.size() || !list.isTicked(row) || copy.pages.isEmpty())
            continue; // unticked meanwhile (opted out), or nothing to send
        // Batches, own pages, names and schedules are filled in step and share one index. A
        // skipped copy must be missing from all four, or texts would go to the wrong numbers.
        plan.batches.push_back({QStringList{list.number(row)}, copy.position});
        plan.ownPages.push_back(copy.pages);
        plan.names.append(copy.clientName);
        plan.schedules.push_back(copy.scheduleAt);
    }
    signPages(plan);
    return plan;
}

void SmsSender::signPages(ListPlan &plan)
{
    plan.firstSign.reserve(plan.batches.size());
    for (size_t b = 0; b < plan.batches.size(); ++b) {
        // Taken before the batch's signs are appended, so page p of batch b has its sign at
        // firstSign[b] + p. Batches of 2 and 3 pages start at 0 and 2.
        plan.firstSign.push_back(plan.signs.size());
        for (qsizetype p = 0; p < plan.pagesOf(b).size(); ++p)
            plan.signs.append(newSign());
    }
}

void SmsSender::pump()
{
    // Gives the waiter a turn during database work; without a waiter it does nothing. Events
    // handled here may call cancel(), so callers check m_cancelled again after a write.
    if (m_waiter)
        m_waiter->pump();
}

// Files all pages of all lists in one write, so the outbox gets the whole send or none of it. On
// failure it sets filingFailed and the error, and the caller must submit nothing.
bool SmsSender::fileAll(const std::vector<ListPlan> &plans, const QString &sendTime, SendResult &result)
{
    QString error;
    const SpillingWrite spilling(m_db); // every page of the send in one commit
    const bool filed = WriteWhenFree(
        m_db,
        [&] {
            Statement box = m_db.prepare(QStringLiteral("INSERT INTO MYN_OutBox(ArticleCount,MobilePhone,ClientName,"
                                                        "SmsContent,ViceTableSign) VALUES(?,?,?,?,?)"));
            // Two statements, because an unscheduled row does not name SendTime and so leaves that
            // column to its default.
            Statement boxScheduled =
                m_db.prepare(QStringLiteral("INSERT INTO MYN_OutBox(ArticleCount,MobilePhone,ClientName,SmsContent,"
                                            "SendTime,ViceTableSign) VALUES(?,?,?,?,?,?)"));
            Statement recipient =
                m_db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
            Statement state =
                m_db.prepare(QStringLiteral("INSERT INTO MYN_PageState(ViceTableSign,State,SendSign) VALUES(?,?,?)"));
            for (const ListPlan &plan : plans)
                for (size_t b = 0; b < plan.batches.size(); ++b) {
                    for (int p = 0; p < plan.pagesOf(b).size(); ++p)
                        fileRows(plan, b, p, sendTime, box, boxScheduled, recipient, state);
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

// Writes what one page of one batch needs under its sign: the outbox row, a recipient row per
// number, and a state row that says never submitted and names the send.
void SmsSender::fileRows(const ListPlan &plan, size_t batch, int page, const QString &sendTime, Statement &box,
                         Statement &boxScheduled, Statement &recipient, Statement &state)
{
    const QStringList &numbers = plan.batches[batch].numbers;
    const QString &sign = plan.sign(batch, page);
    const QDateTime ownTime = plan.scheduleOf(batch);
    // A copy's own time goes before the schedule of the send. An empty result picks the insert
    // without SendTime.
    const QString time = ownTime.isValid() ? BoxScheduleTime(ownTime) : sendTime;
    Statement &row = time.isEmpty() ? box : boxScheduled;
    row.bind(1, int(numbers.size()));
    // An own copy's row names its number and contact, as its sent or
    // failed row will; a batch's row leaves both to its recipient rows.
    if (plan.ownCopies())
        row.bind(2, numbers.constFirst()).bind(3, plan.names.at(qsizetype(batch)));
    else
        row.bind(2, nullptr).bind(3, nullptr);
    row.bind(4, plan.pagesOf(batch).at(page));
    // SendTime is the fifth parameter of the scheduled insert, which moves the sign from 5 to 6.
    if (time.isEmpty())
        row.bind(5, sign);
    else
        row.bind(5, time).bind(6, sign);
    row.exec();
    row.reset();
    // Bound once for the whole loop; between the rows just the number changes.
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

// Submits the pages of one list in order. False means that the whole send has to stop; by then the
// request in flight is settled and result says why.
bool SmsSender::sendList(const ListPlan &plan, const MessageOptions &options, const SendAccount &account, Run &run,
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
        // A progress callback that returns false cancels the send, by the same path as a call of
        // cancel() from outside.
        if (m_progress && !m_progress(progress))
            cancel();
    };
    report(0);

    for (size_t b = 0; b < plan.batches.size(); ++b) {
        const Batch &batch = plan.batches[b];
        const QStringList &pages = plan.pagesOf(b);
        for (int p = 0; p < pages.size(); ++p) {
            // Waits for the previous answer and makes sure this page is marked before its request
            // can leave.
            if (!beforeRequest(run, plan, b, p, result))
                return false;
            InFlight &inFlight = run.inFlight;
            inFlight.sign = plan.sign(b, p);
            inFlight.size = int(batch.numbers.size());
            // The fields of the request are filled before startExchange, since the exchange thread
            // writes its answer into the same object.
            inFlight.active = true;
            inFlight.plan = &plan;
            inFlight.batch = b;
            inFlight.page = p;
            inFlight.charge = ChargedMessages(pages.at(p), options.longMode, account.limits.longSmsFeeChars);
            // A batch counts as reached from its first request on. keepAborted takes this back
            // when that request provably did not arrive.
            run.batchesReached[plan.which] = b + 1;
            const QDateTime ownTime = plan.scheduleOf(b);
            startExchange(run, batch.numbers, pages.at(p),
                          ownTime.isValid() ? WireScheduleTime(ownTime) : optionsSchedule(options), options, account);
            ++result.requests;
            // A refused database write stops the send, but this request is already out, so its
            // answer is awaited and filed first.
            if (!whileInFlight(run, plan, b, p, result)) {
                settleInFlight(run, result);
                return false;
            }
        }
        // The batch is answered before its progress shows: a cancel there
        // cuts nothing off.
        finishExchange(run, result);
        // The last batch reports the end of the list even when unticked rows follow: with 10 rows
        // and the last tick at 7 the position shown is 10.
        report(b + 1 == plan.batches.size() ? list.size() : batch.lastPosition);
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
    // Anything but 0 goes to the failed box, including answers that could not be read; the unknown
    // flag sets those apart.
    page.to = gatewayResult == 0 ? Box::Sent : Box::Failed;
    page.column = QStringLiteral("ViceTableSign");
    page.key = sign;
    page.sign = sign;
    page.unknown = unknown;
    return page;
}

} // namespace

// Closes the previous request and clears the way for the page at (batch, page); false stops the
// send before that page goes out. The order matters: first the previous answer, then an abort, a
// cancel, a lost gateway, and last the marking of this page.
bool SmsSender::beforeRequest(Run &run, const ListPlan &plan, size_t batch, int page, SendResult &result)
{
    InFlight &inFlight = run.inFlight;
    finishExchange(run, result);
    // Names the first page not submitted, which withdrawUnsubmitted and pagesFrom start from.
    run.stop = {&plan, batch, page};
    // Tested before the plain cancel: an aborted exchange brought no answer, and takeAnswer below
    // would file it as a refusal.
    if (inFlight.aborted) {
        keepAborted(run, result);
        releaseMarkedAhead(run);
        result.cancelled = true;
        return false;
    }
    if (m_cancelled) {
        // The previous request was answered, so its answer is filed, and a copy marked ahead is
        // set back to never submitted in the same write.
        writePages(takeAnswer(inFlight), QString(), std::exchange(run.markedAhead, QString()), result);
        result.cancelled = true;
        return false;
    }
    if (inFlight.active && inFlight.exchangeFailed && !run.goOnWithoutGateway) {
        // The user is asked at the first failed exchange; a yes is remembered for the rest of the
        // send. Without a callback the send goes on.
        run.goOnWithoutGateway = !m_gatewayDown || m_gatewayDown();
        if (!run.goOnWithoutGateway) {
            writePages(takeAnswer(inFlight), QString(), std::exchange(run.markedAhead, QString()), result);
            result.gatewayUnreachable = true;
            return false;
        }
    }
    const QString &sign = plan.sign(batch, page);
    if (std::exchange(run.markedAhead, QString()) == sign) {
        // Marked while the request before it was with the gateway; the
        // answer of that one is filed while this one is.
        run.answeredBefore = takeAnswer(inFlight);
        return true;
    }
    // The previous answer and the mark of this page share one write, which saves a commit per
    // request. If it fails, the page must not go out.
    if (!fileAnswer(inFlight, sign, result))
        return false;
    if (!m_cancelled)
        return true;
    // Cancelled while the database was written: the page marked as going
    // out never went.
    markNeverSubmitted(sign);
    result.cancelled = true;
    return false;
}

namespace {

// The page after (batch, page) in the plan's order, if any.
template<typename Plan>
QString nextSign(const Plan &plan, size_t batch, int page)
{
    // With two pages a batch, (0, 1) is followed by (1, 0). After the last page the sign is empty,
    // which writePages takes as nothing to mark.
    if (page + 1 < plan.pagesOf(batch).size())
        return plan.sign(batch, page + 1);
    if (batch + 1 < plan.batches.size())
        return plan.sign(batch + 1, 0);
    return QString();
}

} // namespace

bool SmsSender::whileInFlight(Run &run, const ListPlan &plan, size_t batch, int page, SendResult &result)
{
    // Own copies carry one number a request, and their requests are short:
    // a commit before each would double the send's time, so the next copy
    // is marked while one is with the gateway. A batch of many numbers is
    // marked just before its request, so that after a crash only the batch
    // in flight is of unknown result.
    const QString next = plan.ownCopies() ? nextSign(plan, batch, page) : QString();
    // Taking answeredBefore out of run means it cannot be filed a second time.
    if (!writePages(std::exchange(run.answeredBefore, std::nullopt), next, QString(), result))
        return false;
    // Set after the write succeeded, so beforeRequest skips the marking for a page that is really
    // marked.
    run.markedAhead = next;
    return true;
}

// Undoes a mark made ahead for a copy whose request will not be sent; left alone, it would pass
// for one that may have arrived.
void SmsSender::releaseMarkedAhead(Run &run)
{
    const QString sign = std::exchange(run.markedAhead, QString());
    if (!sign.isEmpty())
        markNeverSubmitted(sign);
}

// Hands over the answer and empties the slot, so each answer is filed once. Call it after
// finishExchange: until then the exchange thread may still write to the slot.
std::optional<AnsweredPage> SmsSender::takeAnswer(InFlight &inFlight)
{
    if (!inFlight.active) {
        inFlight = {};
        return std::nullopt;
    }
    const AnsweredPage page = answerOf(inFlight.sign, inFlight.result, inFlight.unknown);
    inFlight = {};
    return page;
}

bool SmsSender::fileAnswer(InFlight &inFlight, const QString &sign, SendResult &result)
{
    return writePages(takeAnswer(inFlight), sign, QString(), result);
}

// Makes up to three changes in one write: file an answer, mark a page as going out, and set a page
// back to never submitted. On false none of them may be relied on: the answer goes to the journal
// and the caller must not submit goingOut.
bool SmsSender::writePages(const std::optional<AnsweredPage> &answer, const QString &goingOut, const QString &neverWent,
                           SendResult &result)
{
    if (!answer && goingOut.isEmpty() && neverWent.isEmpty())
        return true;
    QString error;
    const bool written = WriteWhenFree(
        m_db,
        [&] {
            if (answer)
                FileAnsweredPage(m_db, *answer);
            if (!goingOut.isEmpty())
                SetPageState(m_db, goingOut, PageState::Unknown);
            if (!neverWent.isEmpty())
                SetPageState(m_db, neverWent, PageState::NeverSubmitted);
        },
        &error, [this] { pump(); });
    if (written)
        return true;
    if (!neverWent.isEmpty())
        qWarning() << "a page never submitted stays marked as of unknown result:" << error;
    if (answer)
        keepAnswer(*answer, error, result);
    // keepAnswer may have stored a fuller message with the journal's error; that one, or an
    // earlier error, is kept.
    if (result.writeError.isEmpty())
        result.writeError = error;
    return false;
}

// Waits for the request in flight, if any, and files its answer without marking a further page.
// False means that it was aborted or that its answer could not be written.
bool SmsSender::settleInFlight(Run &run, SendResult &result)
{
    if (!run.inFlight.active)
        return true;
    finishExchange(run, result);
    if (run.inFlight.aborted) {
        keepAborted(run, result);
        releaseMarkedAhead(run);
        result.cancelled = true;
        return false;
    }
    return fileAnswer(run.inFlight, QString(), result);
}

void SmsSender::markNeverSubmitted(const QString &sign)
{
    QString error;
    if (!WriteWhenFree(
            m_db, [&] { SetPageState(m_db, sign, PageState::NeverSubmitted); }, &error, [this] { pump(); }))
        qWarning() << "a page never submitted stays marked as of unknown result:" << error;
}

void SmsSender::keepAborted(Run &run, SendResult &result)
{
    InFlight &inFlight = run.inFlight;
    // submitBatch sets no plan, and then there is no position to record.
    if (inFlight.plan)
        run.stop = {inFlight.plan, inFlight.batch, inFlight.page};
    if (inFlight.mayHaveArrived) {
        // Its state "result unknown" was filed before the request went out.
        result.abortedUnknown += inFlight.size;
        // The page may have been delivered, so the unsent part starts after it: aborted at page 1
        // of 3, the stop point moves to 2. Past the last page it simply leaves nothing of this
        // batch.
        ++run.stop.page;
    } else {
        markNeverSubmitted(inFlight.sign);
        // No page of the batch arrived, so its numbers count as not reached. After an earlier page
        // they have received something and stay counted.
        if (inFlight.plan && inFlight.page == 0)
            run.batchesReached[inFlight.plan->which] = inFlight.batch;
    }
    inFlight = {};
}

void SmsSender::keepAnswer(const AnsweredPage &page, const QString &error, SendResult &result)
{
    qWarning() << "the answer for" << page.sign << "could not be filed:" << error;
    QString journalError;
    // An answer in the journal counts as kept, and writePages then adds the database error.
    // Failing that too, both errors go into the message.
    if (KeepPending(page, &journalError)) {
        ++result.keptPending;
        return;
    }
    // Its state "result unknown" stays: no resend repeats it unasked.
    qWarning() << "the answer for" << page.sign << "could not be kept either:" << journalError;
    result.writeError = error + QStringLiteral("; ") + journalError;
}

void SmsSender::withdrawUnsubmitted(const Run &run, SendResult &result)
{
    // The batch the send stopped in keeps the pages it still lacks when a
    // request of it went out: its numbers are no longer the window's.
    QStringList keep;
    const StopPoint &stop = run.stop;
    // Holds when a request of the stopped batch went out. If the stop came before its first page,
    // batchesReached is still stop.batch and the whole batch is withdrawn.
    if (stop.plan && stop.batch < stop.plan->batches.size() && run.batchesReached[stop.plan->which] == stop.batch + 1) {
        for (int p = stop.page; p < stop.plan->pagesOf(stop.batch).size(); ++p)
            keep.append(stop.plan->sign(stop.batch, p));
        // 1000 numbers with three pages, stopped before the second, leave 2 x 1000 = 2000 in the
        // outbox.
        result.leftInOutbox = int(keep.size()) * int(stop.plan->batches[stop.batch].numbers.size());
    }
    QString error;
    if (!WriteWhenFree(
            m_db,
            [&] {
                // Detached before the withdrawal, which goes by m_sendSign and would otherwise
                // take these pages along.
                for (const QString &sign : keep)
                    DetachFromSend(m_db, sign);
                WithdrawUnsubmitted(m_db, m_sendSign);
            },
            &error, [this] { pump(); }))
        qWarning() << "the pages never submitted stay in the outbox:" << error;
}

void SmsSender::countReached(const std::vector<ListPlan> &plans, const Run &run, SendResult &result) const
{
    result.reached = 0;
    for (const ListPlan &plan : plans) {
        // Batches, not pages: a number counts as reached once its first page was submitted, and
        // counts once however many pages it gets.
        const size_t reached = run.batchesReached[plan.which];
        for (size_t b = 0; b < reached; ++b)
            result.reached += int(plan.batches[b].numbers.size());
        result.reachedThrough[plan.which] = reached > 0 ? plan.batches[reached - 1].lastPosition : 0;
    }
}

int SmsSender::pagesFrom(const std::vector<ListPlan> &plans, const StopPoint &stop)
{
    int pages = 0;
    bool from = false;
    for (const ListPlan &plan : plans) {
        // Compares addresses, so stop.plan must point into this very vector, not at a copy. Plans
        // before it are skipped and those after it count in full.
        from = from || &plan == stop.plan;
        if (!from)
            continue;
        for (size_t b = &plan == stop.plan ? stop.batch : 0; b < plan.batches.size(); ++b) {
            const int first = &plan == stop.plan && b == stop.batch ? stop.page : 0;
            // Stopped at page 1 of the first batch, with 1000 and 500 numbers at two pages each, 1
            // x 1000 + 2 x 500 = 2000 remain. The stop page can lie past the last page, hence the
            // bound at 0.
            pages += int(qMax(0, int(plan.pagesOf(b).size()) - first) * plan.batches[b].numbers.size());
        }
    }
    return pages;
}

void SmsSender::startExchange(Run &run, const QStringList &numbers, const QString &page, const QString &schedule,
                              const MessageOptions &options, const SendAccount &account)
{
    InFlight *answer = &run.inFlight;
    TBCS_API *api = &m_api;
    const bool longMode = options.longMode;
    // Captures copies of the numbers, texts and account, so the thread does not depend on the
    // caller's references. The answer and the api are pointers: run has to stay in place until the
    // exchange was waited for.
    run.exchanges->start([=] {
        TSendSmsResponse response;
        bool failed = false;
        // Assumed until an error says otherwise, so that a doubtful request is not taken for one
        // that never arrived.
        bool mayHaveArrived = true;
        try {
            SubmitPage::Submit(*api, account.name, account.password, numbers, page, longMode, schedule, response);
        } catch (const EBCS_Error &e) {
            response.Result = 1;
            failed = true;
            mayHaveArrived = e.requestMayHaveArrived();
        }
        answer->result = response.Result;
        answer->exchangeFailed = failed;
        answer->mayHaveArrived = mayHaveArrived;
        // Two ways to an unknown result: the exchange broke off after the request may have
        // arrived, or an answer came that cannot be read. A failure known to have come earlier is
        // a plain failure with result 1.
        answer->unknown = (failed && mayHaveArrived) || IsUnreadableResult(response.Result);
    });
}

void SmsSender::finishExchange(Run &run, SendResult &result)
{
    InFlight &inFlight = run.inFlight;
    // The same request is finished from several places; the answered flag keeps it from being
    // counted twice.
    if (!inFlight.active || inFlight.answered)
        return;
    run.exchanges->wait();
    inFlight.answered = true;
    // A failure after a cancel is taken as the cut itself and left out of the tally; keepAborted
    // deals with it. An answer that came through in spite of the cancel is counted as usual.
    if (inFlight.exchangeFailed && m_cancelled) {
        inFlight.aborted = true;
        return;
    }
    result.add(inFlight.result, inFlight.size, inFlight.charge, inFlight.unknown);
}

// Files a single page through the same path as a whole send, as a plan of one batch with one page.
// An existing m_sendSign is reused, so the page joins that send.
bool SmsSender::fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page,
                             const QString &sendTime)
{
    ListPlan single;
    single.pages = QStringList{page};
    single.batches.push_back({numbers, int(numbers.size())});
    single.signs = QStringList{sign};
    single.firstSign = {0};
    if (m_sendSign.isEmpty())
        m_sendSign = newSign();
    SendResult result;
    return fileAll({single}, sendTime, result);
}

bool SmsSender::submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                            const MessageOptions &options, const SendAccount &account)
{
    ExchangeThread exchanges(m_waiter);
    Run run;
    run.exchanges = &exchanges;
    SendResult result;
    // Nothing is in flight yet, so this just marks the page as of unknown result. It must already
    // be filed under sign, and is not submitted when the mark fails.
    if (!fileAnswer(run.inFlight, sign, result))
        return false;
    run.inFlight.sign = sign;
    run.inFlight.size = int(numbers.size());
    run.inFlight.active = true;
    run.inFlight.charge = ChargedMessages(page, options.longMode, account.limits.longSmsFeeChars);
    startExchange(run, numbers, page, optionsSchedule(options), options, account);
    settleInFlight(run, result);
    // Tells whether the gateway accepted the batch, even if filing its answer failed afterwards.
    return result.sent > 0;
}

QString SendResult::summary(bool pagesApart) const
{
    // Why the send ended goes in front of the totals; what was left out or left behind follows
    // them, a line each.
    QString text = SendSummary(*this, pagesApart);
    if (cancelled) {
        text = QStringLiteral("发送已取消。") + text;
        if (notReached > 0)
            text += QStringLiteral("\n其余 ") + QString::number(notReached) + QStringLiteral(" 个号码没有发送。");
        if (abortedUnknown > 0)
            text += QStringLiteral("\n取消时正在提交的 ") + QString::number(abortedUnknown) +
                    QStringLiteral(" 条结果未知（可能已送达），留在发信箱中，重新发送前会先询问。");
    }
    if (gatewayUnreachable)
        text = QStringLiteral("无法连接短信网关，发送已停止。") + text;
    if (optedOut > 0)
        text += QStringLiteral("\n已退订的 ") + QString::number(optedOut) + QStringLiteral(" 个号码没有发送。");
    if (leftInOutbox > 0)
        text += QStringLiteral("\n未发送的 ") + QString::number(leftInOutbox) +
                QStringLiteral(" 条留在发信箱中，可在发信箱用“重新发送”发出。");
    return text;
}
