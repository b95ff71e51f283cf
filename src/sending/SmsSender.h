#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/SendPlan.h"

#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class Database;
class RecipientList;
class Statement;
class TBCS_API;
struct AnsweredPage;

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
struct SendResult {
    CheckOutcome refusal; // passed() when the checks passed and the send ran
    int numbers = 0;      // ticked numbers of both lists; after a cancel, those reached
    int reached = 0;      // ticked numbers whose batches were submitted
    int sent = 0;         // numbers x pages accepted by the gateway
    int failed = 0;       // numbers x pages refused or not answered
    int unknown = 0;      // of failed: requests that went out without a readable answer ("结果未知")
    int requests = 0;
    bool cancelled = false;
    // The database refused a write of the send (or stayed busy past the
    // bound): the send stopped before its next request. Empty otherwise.
    QString writeError;
    bool filingFailed = false; // the filing itself failed: nothing was submitted
    int keptPending = 0;       // answered pages whose record went to the journal file
    bool ran() const { return refusal.passed(); }
    QString summary() const { return SendSummary(numbers, sent, failed, unknown); }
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
class SmsSender
{
public:
    // Called between batches; returning false stops the send before the next
    // batch (what was sent stays sent, the pages never submitted are taken
    // out of the outbox again).
    using ProgressFn = std::function<bool(const SendProgress &)>;
    // Offers to go online (login, start-up queries); fills the account and
    // returns true when online.
    using GoOnline = std::function<bool(SendAccount &)>;

    SmsSender(Database &db, TBCS_API &api);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    // How the sending thread waits for the exchange in flight and lets
    // events through during the filing (the windows keep painting); without
    // one it blocks.
    void setWaiter(ExchangeWaiter *waiter) { m_waiter = waiter; }
    void setClock(const Clock *clock) { m_clock = clock; }

    // The whole send. current holds the account values before going online
    // (the long-message limit is checked with them).
    SendResult send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                    const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline);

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
    // One list's batches, and the sign of each batch and page (batch-major).
    struct ListPlan {
        SendProgress::List which = SendProgress::Mobiles;
        const RecipientList *list = nullptr;
        QStringList pages;
        std::vector<Batch> batches;
        QStringList signs;
        const QString &sign(size_t batch, int page) const { return signs.at(qsizetype(batch) * pages.size() + page); }
    };
    // The batch and page with the gateway.
    struct InFlight {
        QString sign;
        int size = 0;
        bool active = false;
        int result = 1;
        bool unknown = false; // no readable answer, and the request may have arrived
    };

    const Clock &clock() const;
    void pump();
    ListPlan plan(SendProgress::List which, const RecipientList &list, const QStringList &pages) const;
    // Files every page of the plans; false (nothing filed) when the database refused.
    bool fileAll(const std::vector<ListPlan> &plans, const QString &sendTime, SendResult &result);
    void fileRows(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime,
                  Statement &box, Statement &boxScheduled, Statement &recipient, Statement &state);
    // One list; false when the send stopped (cancelled, or a write failed).
    bool sendList(const ListPlan &plan, const MessageOptions &options, const SendAccount &account, SendResult &result);
    // Settles the page in flight and marks sign as going out; false (and the
    // answer kept in the journal) when the database refused.
    bool beforeRequest(ExchangeThread &exchanges, InFlight &inFlight, const QString &sign, SendResult &result);
    // Waits for the page in flight and settles it.
    bool settleLast(ExchangeThread &exchanges, InFlight &inFlight, SendResult &result);
    void startExchange(ExchangeThread &exchanges, InFlight &inFlight, const QStringList &numbers, const QString &page,
                       const MessageOptions &options, const SendAccount &account);
    // Waits for the one in flight and counts its answer.
    void finishExchange(ExchangeThread &exchanges, InFlight &inFlight, SendResult &result);
    void keepAnswer(const AnsweredPage &page, const QString &error, SendResult &result);
    void withdrawUnsubmitted();

    Database &m_db;
    TBCS_API &m_api;
    const Clock *m_clock = nullptr;
    ProgressFn m_progress;
    ExchangeWaiter *m_waiter = nullptr;
    QString m_sendSign; // groups the page states of the send running
};
