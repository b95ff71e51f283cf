#include "sending/ui/SendingUi.h"

#include "sending/PendingWrites.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"

QString RecordFailureText(const QString &error, int kept)
{
    QString text = QStringLiteral("数据库繁忙或出错（") + error + QStringLiteral("），操作已停止。");
    if (kept > 0)
        text += QString::number(kept) + QStringLiteral("条记录暂存在") + PendingWritesFile() +
                QStringLiteral("中，下次启动时自动存入信箱。");
    return text;
}

AccountLimits SessionLimits()
{
    AccountLimits limits;
    limits.balancePoints = Session::BalancePoints;
    limits.mobilePageChars = Session::MobilePageChars;
    limits.longSmsMaxChars = Session::LongSmsMaxChars;
    limits.longSmsFeeChars = Session::LongSmsFeeChars;
    return limits;
}

SendAccount SessionAccount()
{
    SendAccount account;
    account.name = Session::LoginName;
    account.password = Session::LoginPassword;
    account.limits = SessionLimits();
    return account;
}

Database &SharedDatabase()
{
    return DMMYN->ADOConnection();
}

TBCS_API &SharedGateway()
{
    return *DMMYN->BCS_API();
}

TProgressDialog &SharedProgress()
{
    return DMMYN->ProgressDialog();
}

TPubFileDialog &SharedOpenDialog()
{
    return DMMYN->PubOpenDialog();
}

TPubFileDialog &SharedSaveDialog()
{
    return DMMYN->PubSaveDialog();
}

void ShowKind(const QString &text, int kind)
{
    DMMYN->ShowMsgBox(text, QStringLiteral("提示"), kind, MsgButtons::OK);
}

void Inform(const QString &text)
{
    ShowKind(text, MsgKind::Information);
}

void Warn(const QString &text)
{
    ShowKind(text, MsgKind::Warning);
}

void ReportError(const QString &text)
{
    ShowKind(text, MsgKind::Error);
}

void AskedToConfirm(const QString &text)
{
    ShowKind(text, MsgKind::Confirmation);
}

bool Confirm(const QString &text)
{
    return DMMYN->ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) == mrOk;
}

bool ConfirmDestructive(const QString &text)
{
    return DMMYN->ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel, mrCancel) ==
           mrOk;
}

bool AskYesNo(const QString &text)
{
    return DMMYN->ShowMsgBox(text, QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::YesNo) == mrYes;
}

bool AskResendUnknown(const QString &text)
{
    return AskYesNo(text);
}

void FullTextDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = Qt::ElideNone;
    option->displayAlignment = Qt::AlignLeft | Qt::AlignTop;
}
