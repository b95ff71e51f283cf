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
        if (!fallback && window->isVisible() && !window->isHidden() && window->windowType() != Qt::ToolTip
            && window->windowType() != Qt::Popup)
            fallback = window;
    }
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = fallback;
    if (target) {
        target->show();
        target->raise();
        target->activateWindow();
    }
    return target;
}
