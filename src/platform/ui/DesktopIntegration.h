#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QSystemTrayIcon;
class QWidget;

// The program's place on the desktop: the notification-area icon with its
// menu where the desktop has a notification area, and how the main window is
// sent away and brought back. Without a notification area the window is
// minimised instead of hidden, so the user can always get it back.
class DesktopIntegration : public QObject
{
    Q_OBJECT
public:
    explicit DesktopIntegration(QWidget *window, QObject *parent = nullptr);
    ~DesktopIntegration() override;

    // Creates the notification-area icon when the desktop has a notification
    // area (and trayWanted is true); the menu is shown on its context click.
    void install(const QIcon &icon, const QString &toolTip, QMenu *menu, bool trayWanted = true);

    bool hasTrayIcon() const;
    QSystemTrayIcon *trayIcon() const { return m_tray; }

    // Sends the window to the notification area (hidden) or, without one,
    // minimises it.
    void sendToBackground();
    // Shows the window again, restored and in front.
    void restoreWindow();

    void setToolTip(const QString &toolTip);

signals:
    // The icon itself was clicked or double-clicked: the user wants the window.
    void activated();

private:
    QPointer<QWidget> m_window;
    QSystemTrayIcon *m_tray = nullptr;
};
