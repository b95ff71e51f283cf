#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/SendPlan.h"

#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class Database;
class RecipientList;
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
struct SendResult {
    CheckOutcome refusal; // passed() when the checks passed and the send ran
    int numbers = 0;      // ticked numbers of both lists; after a cancel, those reached
    int reached = 0;      // ticked numbers whose batches were submitted
    int sent = 0;         // numbers x pages accepted by the gateway
    int failed = 0;       // numbers x pages refused or not answered
    int requests = 0;
    bool cancelled = false;
    bool ran() const { return refusal.passed(); }
    QString summary() const { return SendSummary(numbers, sent, failed); }
};

// The send pipeline shared by the send window and moyun-cli: the checks in
// their order, going online, the balance check, then for each list its pages
// and batches, each batch and page filed in the outbox, submitted, and moved
// to the sent or failed box.
//
// Every batch and page is in exactly one box at every moment: its filing (box
// row and recipient rows) is committed before it is submitted, and its move
// to the sent or failed box is one transaction too. The exchanges run on a
// worker thread: while one batch and page is with the gateway, the next one
// is written; once the answer is there, the answered one is moved in the same
// transaction that completes the next one's filing, and the next one is
// submitted. If the process dies, what was not answered stays in the outbox
// for a resend.
class SmsSender
{
public:
    // Called between batches; returning false stops the send before the next
    // batch (what was sent stays sent).
    using ProgressFn = std::function<bool(const SendProgress &)>;
    // Offers to go online (login, start-up queries); fills the account and
    // returns true when online.
    using GoOnline = std::function<bool(SendAccount &)>;

    SmsSender(Database &db, TBCS_API &api);

    void setProgress(ProgressFn progress) { m_progress = std::move(progress); }
    // How the sending thread waits for the exchange in flight (the windows
    // keep painting); without one it blocks.
    void setWaiter(ExchangeWaiter *waiter) { m_waiter = waiter; }
    void setClock(const Clock *clock) { m_clock = clock; }

    // The whole send. current holds the account values before going online
    // (the long-message limit is checked with them).
    SendResult send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                    const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline);

    // One list with its pages, without checks; adds to result. False when
    // the progress callback stopped it.
    bool sendList(SendProgress::List which, const RecipientList &list, const QStringList &pages,
                  const MessageOptions &options, const SendAccount &account, SendResult &result);

    // Files one page for one batch in the outbox: the box row and a recipient
    // row per number, in one transaction with one prepared statement. The
    // scheduled send time goes into SendTime; an empty one leaves the
    // column's default. False when the database refused (nothing is filed).
    bool fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime);
    // Submits the page to the batch and moves its outbox row to the sent box
    // (accepted) or the failed box; true when accepted.
    bool submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                     const MessageOptions &options, const SendAccount &account);

    // A new sign: a GUID text of 38 characters with braces.
    static QString newSign();

private:
    // The batch and page with the gateway.
    struct InFlight {
        QString sign;
        int size = 0;
        bool active = false;
        int result = 1;
    };

    const Clock &clock() const;
    // Files a batch and page; the one in flight is waited for before the
    // commit and moved in the same transaction.
    bool fileBatch(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime,
                   ExchangeThread *exchanges, InFlight *inFlight, SendResult *result);
    void startExchange(ExchangeThread &exchanges, InFlight &inFlight, const QStringList &numbers, const QString &page,
                       const MessageOptions &options, const SendAccount &account);
    // Waits for the one in flight and counts its answer.
    void finishExchange(ExchangeThread &exchanges, InFlight &inFlight, SendResult *result);
    void moveAnswered(const InFlight &inFlight);

    Database &m_db;
    TBCS_API &m_api;
    const Clock *m_clock = nullptr;
    ProgressFn m_progress;
    ExchangeWaiter *m_waiter = nullptr;
};
