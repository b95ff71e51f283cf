#pragma once

#include "gateway/ExchangeThread.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class RecipientListModel;
class SmsSender;
struct SendResult;

// What the send windows (the plain one and the personalised one) share.

// Disables a widget for the time of a command and enables it again however
// the command ends.
class DisabledWhile
{
public:
    explicit DisabledWhile(QWidget *widget) : m_widget(widget) { m_widget->setEnabled(false); }
    ~DisabledWhile()
    {
        if (m_widget)
            m_widget->setEnabled(true);
    }
    DisabledWhile(const DisabledWhile &) = delete;
    DisabledWhile &operator=(const DisabledWhile &) = delete;

private:
    QPointer<QWidget> m_widget;
};

// A recipient list's "全选", "不选", "反选" links and its "清除号码" button.
void WireRecipientList(QObject *context, RecipientListModel &model, QListView *view, QLabel *all, QLabel *none,
                       QLabel *invert, QAbstractButton *clear);

// "打开短信库" replaces the text by a phrase chosen in the library;
// "保存到短信库" files the trimmed text (when there is one) as a phrase.
// Both stay disabled without the library.
void WirePhraseLibrary(QWidget *window, QPushButton *open, QPushButton *save, QPlainTextEdit *memo);

// The lists' labels: "手机号码 共%d个 选择%d个" and "小灵通号码 共%d个 选择%d个".
void ShowListCounts(QLabel *telsLabel, QLabel *phonesLabel, const RecipientListModel &tels,
                    const RecipientListModel &phones);
// The counters of the text to send (with its opt-out hint): its length and
// the pages one number needs ("短信内容%d字，手机%d条，小灵通%d条。"), and the
// pages of every ticked entry ("共记%d条短信：手机%d条　小灵通%d条").
void ShowPageCounters(QLabel *contentLabel, QLabel *totalLabel, const QString &text, const RecipientListModel &tels,
                      const RecipientListModel &phones);

// Numbers on the opt-out list are marked in both lists as they are added.
void MarkOptedOut(RecipientListModel &tels, RecipientListModel &phones);

// A send from a window, for the time of SmsSender::send: the window keeps
// painting, the user is asked about characters GBK cannot carry and about
// a gateway that cannot be reached, and the shared progress dialog shows
// the lists walked, its "取消" cancelling the send.
class WindowSend
{
public:
    explicit WindowSend(SmsSender &sender);
    ~WindowSend(); // closes the progress dialog
    WindowSend(const WindowSend &) = delete;
    WindowSend &operator=(const WindowSend &) = delete;

private:
    EventLoopWaiter m_waiter;
};

// Whether a send window holds what was not sent: numbers in a list, or a
// text other than the one it sent last.
bool HoldsUnsentWork(const RecipientListModel &tels, const RecipientListModel &phones, const QString &text,
                     const QString &sentText);
// Whether a send window may close now. While its send runs (running is
// set) it stays, and the user is asked whether to cancel the send; else,
// with unsentQuestion given (what is not sent would be lost), the user is
// asked that first.
bool SendWindowMayClose(SmsSender *running, const QString &unsentQuestion);

// Tells the user how a send ended (summary: its closing message). A
// cancelled send's reached entries leave the lists, the rest stay ticked.
// True when the send completed and the window is to close.
bool ShowSendOutcome(const SendResult &result, const QString &summary, RecipientListModel &tels,
                     RecipientListModel &phones);
