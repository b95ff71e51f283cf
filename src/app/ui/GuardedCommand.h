#pragma once

#include "app/ui/SharedDialogs.h"
#include "platform/db/DbError.h"

// Runs a window's command; a database failure is reported with the engine's
// message in an error box, and the window stays as it was.
template<typename Work>
void GuardedCommand(Work &&work)
{
    try {
        work();
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
    }
}
