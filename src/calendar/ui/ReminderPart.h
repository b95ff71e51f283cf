#pragma once

#include "contacts/ReminderChecks.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

class TFrmMain;

// The reminders of the main window: the birthday check 20 s and the custom
// date check 30 s after the window is made, and again each time the window's
// date line moves to a new day (midnight, or waking from suspend on a later
// day), each at most once a day; their popups; the click on a popup's link
// (festival popups too); and the menu item "自定义字段提醒" (mniWakeDefine).
class ReminderPart : public QObject
{
    Q_OBJECT

public:
    static constexpr int BirthdayDelayMs = 20000;
    static constexpr int WakeDefineDelayMs = 30000;

    explicit ReminderPart(TFrmMain &window);

    // The two timers (single-shot), named tmrBirthdayRemind and tmrWakeDefine.
    QTimer tmrBirthdayRemind;
    QTimer tmrWakeDefine;

    // The timer handlers: the check for the window clock's day, unless it
    // ran for that day already.
    void tmrBirthdayRemindTimer();
    void tmrWakeDefineTimer();

    // One popup: the title with two spaces, the text as a link when the
    // notice has one; sized to its text. Nothing for an empty text.
    void ShowReminderPopup(const ReminderNotice &notice);

    // A click on a popup's link, followed once control is back in the event
    // loop. While the screen is locked the click waits for the unlock: no
    // window opens under the lock. Errors are swallowed.
    void MSNPopUpURLClick(const QString &target);
    // The click waiting for the unlock, if any.
    QString pendingLink() const { return m_pendingLink; }

private:
    void onDayChanged();
    void onWindowShown();
    void followLink(const QString &target);
    template<typename Check>
    void runCheck(QDate &doneFor, Check check);

    TFrmMain &m_window;
    QDate m_birthdaysDoneFor;
    QDate m_customDoneFor;
    QString m_pendingLink;
};

// The part as the main window registers it (RegisterMainWindowPart).
QObject *CreateReminderPart(TFrmMain &window);
