#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;
class NotifierPopup;

// Desktop popup notifications: small frameless windows that appear in the
// bottom-right corner of the screen's work area. A popup opened while others
// are open is stacked above them. Its text is drawn as a link; a click on it
// reports the popup's link target and then closes that popup. A popup closes
// by itself after its time-out, or with its close button.
class PopupNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultHeight = 99;
    static constexpr int DefaultTimeoutMs = 15000;
    static constexpr int Gap = 6;

    explicit PopupNotifier(QObject *parent = nullptr);
    ~PopupNotifier() override;

    // Shows one popup of the given size in pixels (a width below the title's
    // needs is widened). An empty link target makes the text plain: clicking
    // it only closes the popup. Returns the popup window.
    QWidget *showPopup(const QString &title, const QString &text, const QSize &size, const QString &linkTarget);

    // Closes every open popup.
    void closeAll();

    // The popups now open, oldest first.
    QList<QWidget *> popups() const;

    // Milliseconds a popup stays open; 0 keeps it until it is clicked or closed.
    void setTimeout(int milliseconds);
    int timeout() const { return m_timeoutMs; }

    // The area popups are stacked in; by default the primary screen's work area.
    void setStackArea(const QRect &area);
    QRect stackArea() const;

    // Simulates a click on a popup's link, as the user would (for tests and keyboard use).
    static void clickLink(QWidget *popup);

signals:
    // The link of a popup was clicked; the popup closes right after.
    void linkClicked(const QString &linkTarget);

private:
    void onPopupClosed(NotifierPopup *popup);
    void restack();

    QList<QPointer<NotifierPopup>> m_popups;
    int m_timeoutMs = DefaultTimeoutMs;
    QRect m_stackArea;
};
