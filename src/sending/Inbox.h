#pragma once

#include "sending/ExchangeThread.h"

#include <QString>

class Database;
class TBCS_API;

struct ReceiveResult {
    int stored = 0;      // messages filed in the inbox
    int rounds = 0;      // ReceiveSms calls
    bool failed = false; // the loop ended on a failed exchange
    bool capped = false; // the gateway kept asking to fetch again without delivering anything
};

// A gateway that keeps answering "ask again" without sending a message ends
// the fetch after this many such answers in a row, instead of never.
constexpr int kMaxEmptyReceiveRounds = 100;

// Fetches the messages waiting for the account into the inbox: ReceiveSms
// until it reports nothing more; the records of every response that asks for
// another call are stored, each response's records in one transaction. A
// failed exchange ends the loop silently; what was stored stays. A message
// the database refuses is skipped and not counted.
ReceiveResult ReceiveIntoInbox(Database &db, TBCS_API &api, const QString &account, const QString &password,
                               ExchangeWaiter *waiter = nullptr);

// The status text after a fetch.
QString ReceiveStatusText(int stored);
