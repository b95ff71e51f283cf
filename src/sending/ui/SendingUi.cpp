#include "sending/ui/SendingUi.h"

#include "sending/Mailboxes.h"
#include "sending/PendingWrites.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "platform/db/WindowedTableModel.h"

#include <QHeaderView>
#include <QTableView>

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

SmsSender::GoOnline SessionGoOnline(std::function<void()> afterLogin)
{
    return [afterLogin = std::move(afterLogin)](SendAccount &account) {
        if (!EnsureOnline())
            return false;
        if (afterLogin)
            afterLogin();
        account = SessionAccount();
        return true;
    };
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

namespace {

class MessageTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideRight;
        option->displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    }
};

class SendTimeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override { return BoxTimeText(value.toString()); }
};

} // namespace

void ArrangeMessageColumns(QTableView *view, WindowedTableModel *model)
{
    auto *text = new MessageTextDelegate(view);
    auto *time = new SendTimeDelegate(view);
    QHeaderView *header = view->horizontalHeader();
    header->setStretchLastSection(false);
    auto arrange = [view, model, text, time, header] {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QString field = model->fieldName(column);
            const bool isText = field.compare(QLatin1String("SmsContent"), Qt::CaseInsensitive) == 0;
            const bool isTime = field.compare(QLatin1String("SendTime"), Qt::CaseInsensitive) == 0;
            view->setItemDelegateForColumn(column, isText   ? static_cast<QStyledItemDelegate *>(text)
                                                   : isTime ? time
                                                            : nullptr);
            header->setSectionResizeMode(column, isText ? QHeaderView::Stretch : QHeaderView::Interactive);
        }
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, view, arrange);
    arrange();
}
