#include "platform/ui/WindowActivation.h"

#include <QApplication>
#include <QWidget>

QWidget *BringApplicationToFront()
{
    const auto windows = QApplication::topLevelWidgets();
    QWidget *fallback = nullptr;
    for (QWidget *window : windows) {
        if (window->isMinimized())
            window->showNormal();
        if (!fallback && window->isVisible() && !window->isHidden() && window->windowType() != Qt::ToolTip &&
            window->windowType() != Qt::Popup && window->windowType() != Qt::Tool)
            fallback = window;
    }
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = fallback;
    if (!target) {
        // Nothing is on the screen: the main window waits in the notification area.
        for (QWidget *window : windows) {
            if (window->isHidden() && window->property(kRestoreOnActivation).toBool()) {
                target = window;
                break;
            }
        }
    }
    if (target) {
        target->show();
        target->raise();
        target->activateWindow();
    }
    return target;
}
