#include "app/Session.h"

namespace Session {

void ResetAccountValues()
{
    IsOnline = false;
    BalancePoints = 0;
    MobilePageChars = 0;
    LongSmsMaxChars = 0;
    LongSmsFeeChars = 0;
}

void SetAgentInfo(const QString &text)
{
    AgentInfo = text.left(AgentInfoMaxChars);
}

void SetUpdateUrl(const QString &text)
{
    UpdateUrl = text.left(UpdateUrlMaxChars);
}

} // namespace Session
