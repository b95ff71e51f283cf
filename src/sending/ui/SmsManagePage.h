#pragma once

#include "sending/Mailboxes.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QAction;
class QTreeWidgetItem;
class WindowedTableModel;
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

    WindowedTableModel &model() { return *m_model; }
    // The box of the tree's current node; false for the root.
    bool selectedBox(Box *box) const;
    // The ID of the grid's current row; -1 when there is none.
    qint64 currentRowId() const;

    // The handlers, also for tests.
    void ShowBox();
    void showInbox(); // the grid's start: the tree's current node becomes the inbox
    // The page came to the front (or the window came back with the page in
    // front): the chosen box, or the inbox, is read now.
    void messagePageShown();
    bool messagePageCurrent() const;
    void refreshCounts();
    // A command changed these boxes: the grid reads the shown box again when
    // it is one of them (keeping its sort), and the tree its counts.
    void refreshAfter(BoxSet changed);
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showQuery(const QString &sql);
    void refreshCountsBut(const Box *shown);
    void boxTreeCurrentChanged();
    void boxTreeClicked(QTreeWidgetItem *item);
    void bsSkinDBGrid2CellClick();
    void refreshBalance();
    // Another command is changing these boxes: says so and returns true.
    // (The window handles events while a command waits for the gateway.)
    bool refusedWhileBusy(BoxSet boxes, const QString &command) const;
    QAction *action(const char *name) const;

    TFrmMain &m_window;
    WindowedTableModel *m_model;
    // A press on the tree that changed its current node has shown that box;
    // the click that the same press ends in shows it only once.
    int m_treePresses = 0;
    QPointer<QWidget> m_treeViewport;
    int m_shownAtPress = -1;
    std::optional<Box> m_shown; // the box the grid shows; none for the root
};

// The factory the program registers with the main window.
QObject *CreateSmsManagePage(TFrmMain &window);
