#include "app/ui/Startup.h"

#include "app/ui/Main.h"

#include <QApplication>

int runStartupChain(QApplication &app)
{
    // Dialogs shown while the main window sits in the notification area
    // must not end the program when they close: only the exit command does.
    QApplication::setQuitOnLastWindowClosed(false);

    TFrmMain window;
    QObject::connect(&window, &TFrmMain::closedForGood, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
