// The entry of moyun: one instance per user, then the start-up chain.

#include "platform/MemoryTrimmer.h"
#include "platform/SingleInstance.h"
#include "platform/ui/WindowActivation.h"

#include <QApplication>

#ifdef MOYUN_HAVE_APP_UI
#include "app/ui/Startup.h"
#endif

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    QApplication::setOrganizationName(QStringLiteral("MoYun"));

    SingleInstance guard;
    if (!guard.claim())
        return 0;
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [] { BringApplicationToFront(); });

    MemoryTrimmer trimmer;

#ifdef MOYUN_HAVE_APP_UI
    return runStartupChain(app);
#else
    std::fputs("moyun: this build has no windows yet; see README.md\n", stderr);
    return 0;
#endif
}
