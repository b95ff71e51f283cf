#include "calendar/ui/ReminderPart.h"

#include "app/Session.h"
#include "app/ui/LockSys.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "calendar/ui/WakeDefine.h"
#include "platform/Clock.h"
#include "platform/ui/PopupNotifier.h"
#include "sending/ui/SendSms.h"

#include <QApplication>
#include <QDebug>
#include <QFontMetrics>

namespace {

// Room around the text for the popup's frame, title and close button.
constexpr int kPopupMargin = 80;
constexpr int kPopupMaxTextWidth = 420;

} // namespace

ReminderPart::ReminderPart(TFrmMain &window) : QObject(&window), m_window(window)
{
    tmrBirthdayRemind.setObjectName(QStringLiteral("tmrBirthdayRemind"));
    tmrWakeDefine.setObjectName(QStringLiteral("tmrWakeDefine"));
    tmrBirthdayRemind.setSingleShot(true);
    tmrWakeDefine.setSingleShot(true);
    tmrBirthdayRemind.setInterval(BirthdayDelayMs);
    tmrWakeDefine.setInterval(WakeDefineDelayMs);
    connect(&tmrBirthdayRemind, &QTimer::timeout, this, &ReminderPart::tmrBirthdayRemindTimer);
    connect(&tmrWakeDefine, &QTimer::timeout, this, &ReminderPart::tmrWakeDefineTimer);
    tmrBirthdayRemind.start();
    tmrWakeDefine.start();

    connect(&window, &TFrmMain::dayChanged, this, &ReminderPart::onDayChanged);
    connect(&window, &TFrmMain::windowShown, this, &ReminderPart::onWindowShown);
    connect(window.popupNotifier(), &PopupNotifier::linkClicked, this, &ReminderPart::MSNPopUpURLClick);
    window.enableCommand(QStringLiteral("mniWakeDefine"), this, [this] { ShowWakeDefine(&m_window); });
}

// A new day: both checks again, after the same delays, so that a machine
// waking from suspend has settled first.
void ReminderPart::onDayChanged()
{
    tmrBirthdayRemind.start();
    tmrWakeDefine.start();
}

template<typename Check>
void ReminderPart::runCheck(QDate &doneFor, Check check)
{
    const QDate today = m_window.clock().now().date();
    if (doneFor == today || !DMMYN)
        return;
    doneFor = today;
    // A failed check is reported and not repeated that day.
    try {
        check(DMMYN->ADOConnection(), today);
    } catch (const DbError &e) {
        ShowMsgBox(e.message(), QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
    }
}

void ReminderPart::tmrBirthdayRemindTimer()
{
    tmrBirthdayRemind.stop();
    runCheck(m_birthdaysDoneFor, [this](Database &db, const QDate &today) {
        // The switch of the system settings counts at the time of the check.
        if (!Session::BirthdayRemindOn)
            return;
        if (const std::optional<ReminderNotice> notice = CheckBirthdays(db, today))
            ShowReminderPopup(*notice);
    });
}

void ReminderPart::tmrWakeDefineTimer()
{
    tmrWakeDefine.stop();
    runCheck(m_customDoneFor, [this](Database &db, const QDate &today) {
        for (const WakeDefinition &definition : LoadWakeDefinitions(db)) {
            if (const std::optional<ReminderNotice> notice = CheckCustomDate(db, definition, today))
                ShowReminderPopup(*notice);
        }
    });
}

void ReminderPart::ShowReminderPopup(const ReminderNotice &notice)
{
    if (notice.text.isEmpty())
        return;
    // Sized to the text as one line, as far as a popup can reasonably be
    // wide; a longer text (up to 255 characters) wraps.
    const QFontMetrics metrics(QApplication::font());
    const QSize text =
        metrics.boundingRect(QRect(0, 0, kPopupMaxTextWidth, 0), Qt::TextWordWrap | Qt::TextWrapAnywhere, notice.text)
            .size();
    m_window.popupNotifier()->showPopup(notice.title + QStringLiteral("  "), notice.text,
                                        QSize(text.width() + kPopupMargin, text.height() + kPopupMargin),
                                        ReminderLinkTarget(notice));
}

void ReminderPart::MSNPopUpURLClick(const QString &target)
{
    if (target.isEmpty())
        return;
    if (TLockSysFrm::current()) {
        m_pendingLink = target;
        return;
    }
    // After the popup has finished with its click (it closes itself, and
    // may be closed with the others): the send window waits in a loop of its
    // own.
    QTimer::singleShot(0, this, [this, target] { followLink(target); });
}

// The window is shown again after an unlock: a click made under the lock is
// followed now.
void ReminderPart::onWindowShown()
{
    if (m_pendingLink.isEmpty() || TLockSysFrm::current())
        return;
    const QString target = m_pendingLink;
    m_pendingLink.clear();
    followLink(target);
}

void ReminderPart::followLink(const QString &target)
{
    try {
        const PopupLink link = ParsePopupLink(target);
        if (link.closesPopups)
            m_window.popupNotifier()->closeAll();
        if (!link.opensSendWindow)
            return;
        if (ShowSendSms(link.mobiles, link.phones, QString(), &m_window))
            m_window.mniGetBalanceClick();
    } catch (...) {
        // The user simply sees no send window.
        qDebug() << "popup link not followed:" << target;
    }
}

QObject *CreateReminderPart(TFrmMain &window)
{
    return new ReminderPart(window);
}
