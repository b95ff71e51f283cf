#pragma once

#include "sending/ExchangeRunner.h"
#include "sending/SendPlan.h"

#include <QString>
#include <QStringList>

#include <functional>

class Clock;
class Database;
class RecipientList;
class TBCS_API;

// Who sends, and the account values the send reads once online.
struct SendAccount
{
    QString name;
    QString password;
    AccountLimits limits;
};

// Where a send stands; handed to the progress callback between batches.
struct SendProgress
{
    enum List { Mobiles, Phones };
    List list = Mobiles;
    int position = 0; // entries of the list walked so far
    int total = 0;    // entries of the list
    int sent = 0;
    int failed = 0;
};

// The outcome of one send.
struct SendResult
{
    CheckOutcome refusal; // passed() when the checks passed and the send ran
    int numbers = 0;      // ticked numbers of both lists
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
// row and recipient rows) is one transaction, and its move to the sent or
// failed box happens in one transaction too (the one that files the next
// batch and page, or its own after the last). If the process dies, what was
// not answered stays in the outbox for a resend.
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
    void setExchangeRunner(ExchangeRunner runner) { m_runner = std::move(runner); }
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
    // A batch and page that the gateway has answered but that still sits in
    // the outbox; its move rides in the next filing's transaction.
    struct PendingMove
    {
        QString sign;
        bool accepted = false;
    };

    const Clock &clock() const;
    bool fileBatch(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime,
                   PendingMove *pending);
    bool exchangeBatch(const QStringList &numbers, const QString &page, const MessageOptions &options,
                       const SendAccount &account);
    void flush(PendingMove &pending);

    Database &m_db;
    TBCS_API &m_api;
    const Clock *m_clock = nullptr;
    ProgressFn m_progress;
    ExchangeRunner m_runner;
};
