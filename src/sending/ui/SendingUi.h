#pragma once

#include "gateway/ExchangeThread.h"
#include "sending/SendPlan.h"
#include "sending/SmsSender.h"

#include <QStyledItemDelegate>

#include <functional>

// Pieces the sending windows share.

class QTableView;
class WindowedTableModel;

// The columns of a grid of filed messages (the box grid, the record view),
// again after every new result: the text column takes the width the other
// columns leave and clips its text with an ellipsis (the whole text is in
// the memo below the grid); send times show in one form (BoxTimeText),
// whatever form they are stored in.
void ArrangeMessageColumns(QTableView *view, WindowedTableModel *model);

class Database;
class TBCS_API;
class TProgressDialog;
class TPubFileDialog;

// The data module's shared objects and dialogs, as the sending windows use them.
Database &SharedDatabase();
TBCS_API &SharedGateway();
TProgressDialog &SharedProgress();
TPubFileDialog &SharedOpenDialog();
TPubFileDialog &SharedSaveDialog();
// The shared message box with the caption "提示" and the OK button.
void Inform(const QString &text);             // information
void Warn(const QString &text);               // warning
void ReportError(const QString &text);        // error
void AskedToConfirm(const QString &text);     // a confirmation with OK only
void ShowKind(const QString &text, int kind); // 0 warning, 2 information, 3 confirmation
// A confirmation with OK and Cancel; true for OK.
bool Confirm(const QString &text);
// The same for a command that destroys what it cannot give back: "取消" is
// the default, so one Enter destroys nothing.
bool ConfirmDestructive(const QString &text);
// Yes and No, No the default; true for Yes.
bool AskYesNo(const QString &text);
// Whether to resend pages whose result is unknown: Yes and No, No unless
// the user picks Yes; true for Yes.
bool AskResendUnknown(const QString &text);

// What the user is told when a record of sent or received messages did not
// reach the database: the reason, and where the kept records wait.
QString RecordFailureText(const QString &error, int kept);

// The account values of the session, for a send.
AccountLimits SessionLimits();
SendAccount SessionAccount();
// How a window's send goes online: the login offered when the session is
// offline, then the session's account. afterLogin (when given) runs once
// online, so the window shows the account's own limits and counts its pages
// again, as the send does.
SmsSender::GoOnline SessionGoOnline(std::function<void()> afterLogin = {});
