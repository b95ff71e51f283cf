// A small program with the single-instance guard of moyun: the first
// instance shows a modal dialog and reports when it is asked to come to the
// front; a later one reports that it handed over and ends.

#include "platform/SingleInstance.h"
#include "platform/ui/WindowActivation.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // A name given; otherwise the program's own, keyed to MOYUN_HOME.
    SingleInstance guard(arguments.size() > 1 ? arguments.at(1) : SingleInstance::defaultName());
    if (!guard.claim()) {
        std::puts("forwarded");
        return 0;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("main"));
    window.show();
    window.showMinimized();

    QDialog dialog(&window);
    dialog.setWindowTitle(QStringLiteral("login"));
    QObject::connect(&guard, &SingleInstance::activationRequested, &dialog, [&] {
        QWidget *front = BringApplicationToFront();
        std::printf("activated %s minimized=%d\n", front ? qPrintable(front->windowTitle()) : "none",
                    int(window.isMinimized()));
        std::fflush(stdout);
        dialog.accept();
    });
    QTimer::singleShot(30000, &dialog, &QDialog::reject);
    QTimer::singleShot(0, &dialog, [] {
        std::puts("ready");
        std::fflush(stdout);
    });
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
