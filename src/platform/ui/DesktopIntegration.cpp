#include "platform/ui/DesktopIntegration.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

DesktopIntegration::DesktopIntegration(QWidget *window, QObject *parent) : QObject(parent), m_window(window) {}

DesktopIntegration::~DesktopIntegration()
{
    if (m_tray)
        m_tray->hide();
}

void DesktopIntegration::install(const QIcon &icon, const QString &toolTip, QMenu *menu, bool trayWanted)
{
    if (!trayWanted || m_tray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(icon, this);
    m_tray->setToolTip(toolTip);
    if (menu)
        m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
    m_tray->show();
}

bool DesktopIntegration::hasTrayIcon() const
{
    return m_tray && m_tray->isVisible();
}

void DesktopIntegration::sendToBackground()
{
    if (!m_window)
        return;
    if (hasTrayIcon())
        m_window->hide();
    else
        m_window->showMinimized();
}

void DesktopIntegration::restoreWindow()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void DesktopIntegration::setToolTip(const QString &toolTip)
{
    if (m_tray)
        m_tray->setToolTip(toolTip);
}
