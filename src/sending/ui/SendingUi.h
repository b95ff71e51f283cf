#pragma once

#include "sending/ExchangeRunner.h"
#include "sending/SendPlan.h"
#include "sending/SmsSender.h"

#include <functional>

// Pieces the sending windows share.

// The hourglass while a command runs; restored however it ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Runs a gateway exchange on a worker thread while the GUI thread keeps
// handling its events (painting, the progress dialog's buttons); returns
// when the exchange is over. The exchange is bounded by the client's own
// time-outs.
ExchangeRunner OffThreadRunner();

// The account values of the session, for a send.
AccountLimits SessionLimits();
SendAccount SessionAccount();
