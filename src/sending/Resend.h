#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/Mailboxes.h"

#include <QString>

#include <functional>
#include <map>

class TBCS_API;

struct ResendOutcome {
    bool submitted = false; // false when the row is gone or its state could not be written
    bool gone = false;      // not submitted: the row is no longer in its box
    bool accepted = false;
    bool unknown = false; // the request went out without a readable answer
    int result = 1;       // the gateway's Result (1: no answer)
    int charge = 1;       // messages charged each number when accepted
    int numbers = 0;      // recipients of the row: its list with a sign, else 1
    QString writeError;   // the database refused a write of the row
    bool kept = false;    // its answer went to the journal file instead
    QString busy;         // not submitted: another command is changing the boxes (BoxGuard.h)
    int optedOut = 0;     // numbers of the row left out because they opted out (all of them: not submitted)
};

struct ResendTotals {
    int accepted = 0;             // numbers
    int refused = 0;              // numbers, with the unknown ones
    int unknown = 0;              // numbers whose request went out without a readable answer
    int rows = 0;                 // rows submitted again
    int skippedUnknown = 0;       // numbers of rows with an unknown result left alone
    QString writeError;           // the resend stopped: the database refused a write
    int kept = 0;                 // answers that went to the journal file
    QString busy;                 // nothing was submitted: another command is changing the boxes
    qint64 charged = 0;           // messages charged, as the gateway counts them
    std::map<int, int> refusedBy; // refused numbers by result code
    int optedOut = 0;             // numbers left out because they opted out
    void add(const ResendOutcome &outcome);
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
// for what was cut. Before the request the row's result is marked unknown
// (a row that cannot be marked is not submitted); a readable answer settles
// it: accepted, the row moves to the sent box; refused, an outbox row moves
// to the failed box, a failed-box row stays. Without a readable answer it
// goes to (or stays in) the failed box with its result unknown. The
// recipient rows stay with the sign. The row's box, the sent box and the
// failed box are claimed for the resend (BoxGuard.h): while another command
// changes one of them nothing is submitted, and busy says why.
// longSmsFeeChars: the characters the gateway charges as one message of a
// long message. Numbers on the opt-out list are left out; a row whose
// numbers all opted out is not submitted and stays where it is.
ResendOutcome ResendRow(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                        qint64 id, ExchangeWaiter *waiter = nullptr, int longSmsFeeChars = 0);

// Every row of the outbox or the failed box, newest first; rows whose result
// is unknown (they may have arrived) only with includeUnknown. progress gets
// (row number, row count) before each row; when it returns false (the user
// cancelled), the rows from that one on are left where they are. A write the
// database refuses stops the resend before the next row. The boxes are
// claimed as for ResendRow, for the whole resend.
ResendTotals ResendBox(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                       const std::function<bool(int, int)> &progress = {}, ExchangeWaiter *waiter = nullptr,
                       bool includeUnknown = false, int longSmsFeeChars = 0);
