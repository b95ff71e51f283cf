#include "app/ui/Startup.h"

#include "app/ui/Login.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/QtTranslation.h"
#include "app/ui/SharedDialogs.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QApplication>

int runStartupChain(QApplication &app)
{
    // Dialogs shown while the main window sits in the notification area
    // must not end the program when they close: only the exit command does.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallQtTranslation();

    // A Config.ini that is not read (a device, a FIFO, beyond the size
    // bound) leaves every setting at its default: the user is told so.
    const QString configProblem = IniFileProblem(Config::file());
    if (!configProblem.isEmpty())
        ShowMsgBox(configProblem, QStringLiteral("提示"), MsgKind::Warning);

    // The data module configures the gateway client, reads the settings of
    // the run and applies the chosen skin.
    TDMMYN dataModule;
    if (!dataModule.OpenDatabase())
        return 1; // the engine's message has been shown
    if (!ShowLogin(LoginOccasion::ProgramStart))
        return 0;

    TFrmMain window;
    QObject::connect(&window, &TFrmMain::closedForGood, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
