#pragma once

// The hourglass while a command runs (a gateway exchange, a database copy);
// restored however the block it lives in ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
