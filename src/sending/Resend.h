#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/Mailboxes.h"

#include <QString>

#include <functional>

class TBCS_API;

struct ResendOutcome {
    bool accepted = false;
    int numbers = 0; // recipients of the row: its list with a sign, else 1
};

struct ResendTotals {
    int accepted = 0; // numbers
    int refused = 0;
    int rows = 0; // rows submitted again
    QString summary() const;
};

// The schedule time of a resent row: its SendTime as yyyymmddhhmmss; a null
// or unreadable time gives the zero date 18991230000000.
QString ResendScheduleTime(const QString &sendTime, bool isNull);

// True when a text fits the 140-byte content of a plain submit in GBK.
bool FitsShortContent(const QString &text);

// Submits one filed row of the outbox or the failed box again, as a
// scheduled send at the row's own SendTime, to the numbers recorded under
// its sign (or its own MobilePhone). A text longer than the 140 bytes of a
// plain message goes as a long message, so it is neither cut nor charged
// for what was cut. Accepted: the row moves to the sent box; refused: an
// outbox row moves to the failed box, a failed-box row stays. The recipient
// rows stay with the sign.
ResendOutcome ResendRow(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                        qint64 id, ExchangeWaiter *waiter = nullptr);

// Every row of the outbox or the failed box, newest first. progress gets
// (row number, row count) before each row; when it returns false (the user
// cancelled), the rows from that one on are left where they are.
ResendTotals ResendBox(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                       const std::function<bool(int, int)> &progress = {}, ExchangeWaiter *waiter = nullptr);
