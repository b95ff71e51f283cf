#pragma once

#include "sending/Mailboxes.h"

#include <QObject>
#include <QString>

class QAction;
class QTreeWidgetItem;
class SqlTableModel;
class TFrmMain;

// The message page of the main window: the box tree with the row counts,
// the box grid and the message text, the tree's and the grid's popups
// (receive, clear, export, record view, forward, resend), and the send
// commands of the toolbar, the menu and the contact popups.
class SmsManagePage : public QObject
{
    Q_OBJECT

public:
    explicit SmsManagePage(TFrmMain &window);

    SqlTableModel &model() { return *m_model; }
    // The box of the tree's current node; false for the root.
    bool selectedBox(Box *box) const;
    // The ID of the grid's current row; -1 when there is none.
    qint64 currentRowId() const;

    // The handlers, also for tests.
    void ShowBox();
    void showInbox(); // the grid's start: the inbox, as the window shows itself
    void refreshCounts();
    void mniReceiveSmsClick();
    void mniClearInBoxClick();
    void clearBoxClick(Box box);
    void mniExportRecordClick();
    void mniShowSmsRecordLstClick();
    void mniTurnSendClick();
    void mniReSendSmsClick();
    void mniReSendClick();
    void btnSmsSendClick();
    void pmnSmsManagePopup();
    void pmnSmsRecordPopup();

private:
    void showQuery(const QString &sql);
    void bsSkinDBGrid2CellClick();
    void refreshBalance();
    QAction *action(const char *name) const;

    TFrmMain &m_window;
    SqlTableModel *m_model;
    class QStyledItemDelegate *m_fullText = nullptr;
    // A resend is running: the window handles events while the gateway
    // answers, and a second resend chosen meanwhile would submit rows twice.
    bool m_resending = false;
};

// The factory the program registers with the main window.
QObject *CreateSmsManagePage(TFrmMain &window);
