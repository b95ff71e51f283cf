#pragma once

#include "gateway/ExchangeThread.h"

#include "gateway/GatewayRecords.h"

#include <QList>
#include <QString>

#include <functional>

class Database;
class TBCS_API;

struct ReceiveResult {
    int stored = 0;      // messages kept (filed in the inbox)
    int rounds = 0;      // ReceiveSms calls
    bool failed = false; // the loop ended on a failed exchange
    QString error;       // the failed exchange's text
    bool more = false;   // the gateway still asked to fetch again when the fetch reached its bound of rounds
    QString writeError;  // the database refused received messages (or stayed busy)
    int kept = 0;        // messages kept in the journal file instead, filed at the next start
    QString busy;        // nothing was fetched: another command is changing the inbox (BoxGuard.h)
};

// One fetch asks the gateway at most this many times; a gateway that still
// has messages after that (or never stops asking again) is left for the
// next fetch, and the user is told that more messages wait.
constexpr int kMaxReceiveRounds = 50;

// Keeps messages as they arrive (files or prints them); returns how many it kept.
using ReceivedMessagesKeeper = std::function<int(const QList<TReceivedSms> &messages)>;

// The fetch loop: ReceiveSms until it reports nothing more, at most
// kMaxReceiveRounds times. The records of every answer that asks for another
// call go to keep as they are read, on the calling thread (several at once
// when they come faster than keep takes them), so a fetch cut short by a
// failure or a kill has kept what was read before. The answer that ends the
// fetch is expected to carry no records; any it carries are not kept. A
// failed exchange ends the loop.
ReceiveResult FetchMessages(TBCS_API &api, const QString &account, const QString &password,
                            const ReceivedMessagesKeeper &keep, ExchangeWaiter *waiter = nullptr);

// Fetches the messages waiting for the account into the inbox. A message the
// database refuses is skipped and not counted. Messages that meet a busy
// database wait for it (WriteWhenFree); when it stays busy they, and the
// rest of the fetch, go to the journal file (PendingWrites.h). The inbox is
// claimed for the fetch: while another command changes it, nothing is
// fetched (the gateway hands each message out once) and busy says why.
ReceiveResult ReceiveIntoInbox(Database &db, TBCS_API &api, const QString &account, const QString &password,
                               ExchangeWaiter *waiter = nullptr);

// The status text after a fetch: how many messages were stored, whether more
// wait (the fetch stopped at its bound), and a failed exchange with its text,
// so that a broken gateway does not look like an empty inbox.
QString ReceiveStatusText(const ReceiveResult &result);
