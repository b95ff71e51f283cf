// The entry of moyun: one instance per user, then the start-up chain.

#include "platform/MemoryTrimmer.h"
#include "platform/SingleInstance.h"
#include "platform/ui/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#ifdef MOYUN_HAVE_APP_UI
#include "app/ui/Startup.h"
#endif
#ifdef MOYUN_HAVE_SENDING_UI
#include "app/AppDatabase.h"
#include "app/ui/Main.h"
#include "sending/PendingWrites.h"
#include "sending/ui/SmsManagePage.h"
#endif
#ifdef MOYUN_HAVE_CONTACTS_UI
#include "contacts/ui/ClientLst.h"
#include "contacts/ui/ContactPage.h"
#include "sending/ui/SendSms.h"
#endif
#ifdef MOYUN_HAVE_TEMPLATES_UI
#include "templates/ui/TemplatesUi.h"
#endif

#ifdef MOYUN_HAVE_CALENDAR_UI
#include "calendar/ui/ReminderPart.h"
#endif

#include <cstdio>

namespace {

// With MOYUN_DEBUG_WINDOWS set, every window shown and every hand-over from
// a second instance is reported on stderr (tests that run the real program
// watch for these lines).
class WindowReporter : public QObject
{
public:
    static bool enabled() { return qEnvironmentVariableIsSet("MOYUN_DEBUG_WINDOWS"); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            report("shown", static_cast<QWidget *>(watched));
        return false;
    }

    // A window is named by its object name, or by its class when it has none
    // (the shared message boxes: "moyun: shown QMessageBox").
    static void report(const char *what, const QWidget *window)
    {
        QString name = QStringLiteral("nothing");
        if (window)
            name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                  : window->objectName();
        std::fprintf(stderr, "moyun: %s %s\n", what, qPrintable(name));
        std::fflush(stderr);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("墨云"));
    QApplication::setOrganizationName(QStringLiteral("MoYun"));

    SingleInstance guard;
    if (!guard.claim())
        return 0;
    QObject::connect(&guard, &SingleInstance::activationRequested, &app, [] {
        QWidget *front = BringApplicationToFront();
        if (WindowReporter::enabled())
            WindowReporter::report("brought to the front:", front);
    });
    WindowReporter reporter;
    if (WindowReporter::enabled())
        app.installEventFilter(&reporter);

    MemoryTrimmer trimmer;

#ifdef MOYUN_HAVE_SENDING_UI
    RegisterMainWindowPart(CreateSmsManagePage);
    // Sent or received messages a busy database could not take last time.
    AppDatabase::setOpenedHook(FilePendingOnOpen);
#endif
#ifdef MOYUN_HAVE_CONTACTS_UI
    RegisterMainWindowPart(CreateContactPage);
    // "通讯录导入" of the send window opens the contact picker.
    SetContactPicker(PickClientNumbers);
#endif
#ifdef MOYUN_HAVE_TEMPLATES_UI
    RegisterMainWindowPart(CreatePhraseLibraryPart);
    RegisterMainWindowPart(CreatePersonalSmsPart);
    InstallPhraseLibraryAccess();
#endif
#ifdef MOYUN_HAVE_CALENDAR_UI
    RegisterMainWindowPart(CreateReminderPart);
#endif
#ifdef MOYUN_HAVE_APP_UI
    return runStartupChain(app);
#else
    std::fputs("moyun: this build has no windows yet; see README.md\n", stderr);
    return 0;
#endif
}
