#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/PendingWrites.h"
#include "sending/SendPlan.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

class Clock;
class Database;
class RecipientList;
class Statement;
class TBCS_API;

// Who sends, and the account values the send reads once online.
struct SendAccount {
    QString name;
    QString password;
    AccountLimits limits;
};

// Where a send stands; handed to the progress callback between batches.
struct SendProgress {
    enum List { Mobiles, Phones };
    List list = Mobiles;
    int position = 0; // entries of the list walked so far
    int total = 0;    // entries of the list
    int sent = 0;
    int failed = 0;
};

// The outcome of one send.
// The tally's numbers are the ticked numbers of both lists; after a cancel,
// those reached.
struct SendResult : SendTally {
    CheckOutcome refusal; // passed() when the checks passed and the send ran
    int reached = 0;      // ticked numbers whose batches were submitted
    int requests = 0;
    bool cancelled = false;
    // The gateway could not be reached and the send was not to go on
    // without it: what was not submitted stays in the outbox for a resend.
    bool gatewayUnreachable = false;
    int notReached = 0; // ticked numbers no request went to (a cancelled send takes them out of the outbox)
    // Per list (SendProgress::List): the ticked entries up to this position
    // (1-based) were reached; the window takes them out of its lists.
    std::array<int, 2> reachedThrough{};
    int abortedUnknown = 0; // numbers x pages whose request the cancel cut off: in the outbox, result unknown
    int leftInOutbox = 0;   // numbers x pages never submitted that stay in the outbox for a resend
    // The database refused a write of the send (or stayed busy past the
    // bound): the send stopped before its next request. Empty otherwise.
    QString writeError;
    bool filingFailed = false; // the filing itself failed: nothing was submitted
    int keptPending = 0;       // answered pages whose record went to the journal file
    int optedOut = 0;          // ticked numbers left out because they are on the opt-out list
    bool ran() const { return refusal.passed(); }
    bool stopped() const { return cancelled || gatewayUnreachable || !writeError.isEmpty(); }
    // The closing message; a stopped send also says why and where the rest is.
    // pagesApart: with the line of numbers and pages (SendSummary).
    QString summary(bool pagesApart = true) const;
};

// A copy of its own for one ticked entry of a send's list: the pages only
// that number gets, and the contact name filed with them.
struct OwnCopy {
    int position = 0; // of the entry in its list, 1-based
    QString clientName;
    QStringList pages;
    // Valid: this copy alone goes out scheduled for then (a worksheet row's
    // own send time), whatever the options say.
    QDateTime scheduleAt;
};
// The copies of a personalised send, each list's in list order.
struct OwnCopies {
    std::vector<OwnCopy> mobiles;
    std::vector<OwnCopy> phones;
};

// The send pipeline shared by the send window and moyun-cli: the checks in
// their order, going online, the balance check, then every batch and page of
// both lists filed in the outbox, and each submitted and moved to the sent
// or failed box.
//
// Every number of the send is filed (box row, recipient rows, the page state
// "never submitted") in one transaction before the first request; what
// cannot be filed is not submitted. No transaction stays open while a request
// is with the gateway: before each request one short transaction settles the
// page answered last (to the sent or failed box) and marks the next page's
// result unknown; then the request goes out. So after a crash the outbox
// holds exactly the pages not answered: never submitted, or (the one in
// flight) with an unknown result. A page whose request went out without a
// readable answer goes to the failed box with its result unknown, so no
// resend repeats it unasked. A write that meets a busy database waits for it
// (WriteWhenFree); an answer that still cannot be filed goes to the journal
// file and the send stops.
//
// A cancel is looked at before every request. It cuts off the request in
// flight, whose page stays in the outbox with its result unknown (or never
// submitted, when nothing of it went out), and takes the pages of the
// numbers never reached out of the outbox again; the pages a reached batch
// still lacks stay there for a resend.
class SmsSender
{
public:
    // Called at the start of each list and after the answers of each batch;
    // returning false cancels the send.
    using ProgressFn = std::function<bool(const SendProgress &)>;
    // Offers to go online (login, start-up queries); fills the account and
    // returns true when online.
    using GoOnline = std::function<bool(SendAccount &)>;
    // Asked (once a send) when a request failed because the gateway could
    // not be reached, and more is to be sent: true goes on without asking
    // again, false stops and leaves the rest in the outbox. Without one the
    // send goes on.
    using GatewayDownFn = std::function<bool()>;
    // Asked after the checks when the text holds characters GBK cannot
    // carry (they would arrive as "?"): true sends it all the same. Without
    // one such a text is refused (SendCheck::LossyText).
    using LossyTextFn = std::function<bool(const QStringList &characters)>;

    SmsSender(Database &db, TBCS_API &api);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    void setOnGatewayDown(GatewayDownFn ask) { m_gatewayDown = std::move(ask); }
    void setOnLossyText(LossyTextFn ask) { m_lossyText = std::move(ask); }
    // How the sending thread waits for the exchange in flight and lets
    // events through during the filing (the windows keep painting); without
    // one it blocks.
    void setWaiter(ExchangeWaiter *waiter) { m_waiter = waiter; }
    void setClock(const Clock *clock) { m_clock = clock; }

    // The whole send. current holds the account values before going online
    // (the long-message limit is checked with them).
    SendResult send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                    const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline);
    // Makes the copies of a personalised send once online (the pages depend
    // on the account's page length); pump lets events through meanwhile.
    using MakeCopies = std::function<OwnCopies(const AccountLimits &online, const std::function<void()> &pump)>;
    // The same send with a copy of its own for each number: every copy is
    // one batch of its number, filed with its number and name. The checks
    // run on the lists and options.text (the template); once online the
    // copies are made, and the GBK check and the balance check (with the
    // copies' own pages) run on them. Several copies may go to one entry
    // (the rows of a worksheet that name one number). Ticked entries without
    // a copy (and those that opted out) are not sent; the result's numbers
    // are the copies' numbers.
    SendResult sendOwnCopies(const RecipientList &mobiles, const RecipientList &phones, const MakeCopies &makeCopies,
                             const MessageOptions &options, const AccountLimits &current, const ForbiddenWords &words,
                             const GoOnline &goOnline);
    // Cancels the send running: no request starts any more, and the one in
    // flight is cut off. From the thread of send() (an event handled while
    // it waits) or any other.
    void cancel();

    // Files one page for one batch in the outbox, never submitted: the box
    // row, a recipient row per number and its state, in one transaction. The
    // scheduled send time goes into SendTime; an empty one leaves the
    // column's default. False when the database refused (nothing is filed).
    bool fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime);
    // Submits a filed page to the batch and moves its outbox row to the sent
    // box (accepted) or the failed box; true when accepted.
    bool submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                     const MessageOptions &options, const SendAccount &account);

    // A new sign: a GUID text of 38 characters with braces.
    static QString newSign();

private:
    // Leaves out the opted-out numbers, then sends (copies: own copies, or
    // the text of options to every number).
    SendResult sendLeavingOut(const RecipientList &mobiles, const RecipientList &phones, const MakeCopies *makeCopies,
                              const MessageOptions &options, const AccountLimits &current, const ForbiddenWords &words,
                              const GoOnline &goOnline);
    // The send of the lists' ticked entries, once the opted-out ones are unticked.
    SendResult sendTicked(const RecipientList &mobiles, const RecipientList &phones, const MakeCopies *makeCopies,
                          const MessageOptions &options, const AccountLimits &current, const ForbiddenWords &words,
                          const GoOnline &goOnline, int optedOut);
    // One list's batches, and the sign of each batch and page (batch-major).
    // A send of own copies gives each batch (of one number) its own pages
    // and the name filed with them.
    struct ListPlan {
        SendProgress::List which = SendProgress::Mobiles;
        const RecipientList *list = nullptr;
        QStringList pages;
        std::vector<Batch> batches;
        std::vector<QStringList> ownPages; // per batch, of own copies; empty otherwise
        QStringList names;                 // per batch, of own copies
        std::vector<QDateTime> schedules;  // per batch, of own copies: its own send time, or invalid
        QStringList signs;
        std::vector<qsizetype> firstSign; // per batch: its first page's sign in signs
        bool ownCopies() const { return !ownPages.empty(); }
        const QStringList &pagesOf(size_t batch) const { return ownCopies() ? ownPages[batch] : pages; }
        const QString &sign(size_t batch, int page) const { return signs.at(firstSign[batch] + page); }
        QDateTime scheduleOf(size_t batch) const { return ownCopies() ? schedules[batch] : QDateTime(); }
    };
    // The GBK check: false (and the refusal set) when the text is not to go.
    bool lossyAllowed(const QString &text, SendResult &result) const;
    // The batch and page with the gateway.
    struct InFlight {
        QString sign;
        int size = 0;
        bool active = false;   // started and not yet filed
        bool answered = false; // over, and counted
        int result = 1;
        bool unknown = false;        // no readable answer, and the request may have arrived
        bool exchangeFailed = false; // no answer at all: the gateway was not reached, or the cancel cut it off
        bool mayHaveArrived = true;  // of a failed exchange
        bool aborted = false;        // cut off by the cancel
        int charge = 1;              // messages charged each number when accepted
        const ListPlan *plan = nullptr;
        size_t batch = 0;
        int page = 0;
    };
    // Where the send stopped: the first page not submitted.
    struct StopPoint {
        const ListPlan *plan = nullptr;
        size_t batch = 0;
        int page = 0;
    };
    // The run of one send. While the request of an own copy is with the
    // gateway, the copy answered before it is filed and the copy after it is
    // marked as going out, so the database's work stays off the path of the
    // requests; a crash then leaves at most the copy in flight and the one
    // marked after it of unknown result.
    struct Run {
        ExchangeThread *exchanges = nullptr;
        InFlight inFlight;
        std::optional<AnsweredPage> answeredBefore; // taken from the page in flight before, to be filed
        QString markedAhead;                        // the sign of the next page, marked as going out before its request
        std::array<size_t, 2> batchesReached{};     // per list: batches a request (may have) reached
        bool goOnWithoutGateway = false;            // asked once, and told to go on
        StopPoint stop;
    };

    const Clock &clock() const;
    void pump();
    ListPlan plan(SendProgress::List which, const RecipientList &list, const QStringList &pages) const;
    // The plan of own copies: one batch per copy of a ticked entry.
    static ListPlan planCopies(SendProgress::List which, const RecipientList &list, const std::vector<OwnCopy> &copies);
    static void signPages(ListPlan &plan);
    // Files every page of the plans; false (nothing filed) when the database refused.
    bool fileAll(const std::vector<ListPlan> &plans, const QString &sendTime, SendResult &result);
    void fileRows(const ListPlan &plan, size_t batch, int page, const QString &sendTime, Statement &box,
                  Statement &boxScheduled, Statement &recipient, Statement &state);
    // One list; false when the send stopped (cancelled, the gateway given up, or a write failed).
    bool sendList(const ListPlan &plan, const MessageOptions &options, const SendAccount &account, Run &run,
                  SendResult &result);
    // What comes before each request: the page in flight answered, the
    // cancel and the gateway looked at, the page answered last filed and
    // sign marked as going out. False when the send stops here.
    bool beforeRequest(Run &run, const ListPlan &plan, size_t batch, int page, SendResult &result);
    // Files the answered page in flight together with marking sign (when
    // not empty) as going out; false (and the answer kept in the journal)
    // when the database refused.
    bool fileAnswer(InFlight &inFlight, const QString &sign, SendResult &result);
    // One write of the send: answer filed (when there is one), goingOut
    // marked as going out and neverWent, a page marked so whose request did
    // not go, back to never submitted (each when not empty). False (and the
    // answer kept in the journal) when the database refused.
    bool writePages(const std::optional<AnsweredPage> &answer, const QString &goingOut, const QString &neverWent,
                    SendResult &result);
    // The answer of the page in flight, once it is over; the page is no
    // longer in flight.
    static std::optional<AnsweredPage> takeAnswer(InFlight &inFlight);
    // While the request of (batch, page) is with the gateway: files the
    // page answered before it and, for own copies, marks the next page of
    // the plan as going out. False when the database refused; the send then
    // stops.
    bool whileInFlight(Run &run, const ListPlan &plan, size_t batch, int page, SendResult &result);
    // The page marked ahead whose request will not go.
    void releaseMarkedAhead(Run &run);
    // Waits for the page in flight, then files it, or keeps it in the
    // outbox when the cancel cut it off.
    bool settleInFlight(Run &run, SendResult &result);
    // schedule: "yyyymmddhhmmss" of a scheduled page, else empty.
    void startExchange(Run &run, const QStringList &numbers, const QString &page, const QString &schedule,
                       const MessageOptions &options, const SendAccount &account);
    // Waits for the one in flight and counts its answer.
    void finishExchange(Run &run, SendResult &result);
    // The page the cancel cut off stays in the outbox: result unknown when
    // its request may have arrived, else never submitted.
    void keepAborted(Run &run, SendResult &result);
    // A page marked as going out whose request never went.
    void markNeverSubmitted(const QString &sign);
    void keepAnswer(const AnsweredPage &page, const QString &error, SendResult &result);
    // After a cancel: the pages of numbers never reached leave the outbox,
    // those a reached batch still lacks stay.
    void withdrawUnsubmitted(const Run &run, SendResult &result);
    // What a stopped send reached, and what it left.
    void countReached(const std::vector<ListPlan> &plans, const Run &run, SendResult &result) const;
    static int pagesFrom(const std::vector<ListPlan> &plans, const StopPoint &stop);

    Database &m_db;
    TBCS_API &m_api;
    const Clock *m_clock = nullptr;
    ProgressFn m_progress;
    GatewayDownFn m_gatewayDown;
    LossyTextFn m_lossyText;
    ExchangeWaiter *m_waiter = nullptr;
    QString m_sendSign; // groups the page states of the send running
    std::atomic<bool> m_cancelled{false};
    std::atomic<ExchangeThread *> m_exchanges{nullptr};
};
