#pragma once

// What the sending benchmarks share: the simulator's account they send as,
// a client pointed at the simulator, and going online as that account.

#include "GatewaySimulator.h"
#include "gateway/BCS_API.h"
#include "sending/SmsSender.h"

// The account "bench" (password "bench"), with a balance no benchmark spends.
inline void AddBenchAccount(GatewaySimulator &sim)
{
    SimAccount account;
    account.name = QStringLiteral("bench");
    account.password = QStringLiteral("bench");
    account.balancePoints = 1000000000;
    sim.addAccount(account);
}

inline void PointAtSimulator(TBCS_API &api, const GatewaySimulator &sim)
{
    api.Host = GatewaySimulator::host();
    api.Port = sim.port();
}

// A send's way online: the bench account with these limits.
inline SmsSender::GoOnline BenchOnline(const AccountLimits &limits)
{
    return [limits](SendAccount &account) {
        account.name = QStringLiteral("bench");
        account.password = QStringLiteral("bench");
        account.limits = limits;
        return true;
    };
}
