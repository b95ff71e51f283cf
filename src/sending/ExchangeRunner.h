#pragma once

#include <functional>

// Runs one gateway exchange. The windows run it off the GUI thread and keep
// painting meanwhile; without a runner it runs in place.
using ExchangeRunner = std::function<void(const std::function<void()> &)>;

inline void RunExchange(const ExchangeRunner &runner, const std::function<void()> &exchange)
{
    if (runner)
        runner(exchange);
    else
        exchange();
}
