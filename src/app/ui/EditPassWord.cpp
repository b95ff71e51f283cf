#include "app/ui/EditPassWord.h"
#include "ui_EditPassWord.h"

#include "app/PasswordRules.h"
#include "app/ui/MYNDM.h"
#include "app/ui/WaitCursor.h"
#include "gateway/BCS_API.h"

TFrmEditPassWord::TFrmEditPassWord(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TFrmEditPassWord)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TFrmEditPassWord::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TFrmEditPassWord::reject);
}

TFrmEditPassWord::~TFrmEditPassWord() = default;

void TFrmEditPassWord::btnOKClick()
{
    const QString former = ui->edtFormerPassword->text().trimmed();
    const QString newPassword = ui->EdtNewPassWord->text().trimmed();
    const QString checkout = ui->EdtCheckout->text().trimmed();
    const PasswordChangeCheck check = checkPasswordChange(former, newPassword, checkout);
    if (!check.accepted()) {
        ShowMsgBox(check.message, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        switch (check.focus) {
        case PasswordChangeCheck::Former:
            ui->edtFormerPassword->setFocus();
            break;
        case PasswordChangeCheck::New:
            ui->EdtNewPassWord->setFocus();
            break;
        case PasswordChangeCheck::Checkout:
            ui->EdtCheckout->setFocus();
            break;
        case PasswordChangeCheck::None:
            break;
        }
        return;
    }

    TChangePasswordResponse response;
    QString failure;
    {
        const ExchangeBusy busy({ui->btnOK, ui->edtFormerPassword, ui->EdtNewPassWord, ui->EdtCheckout});
        try {
            m_exchange.run([api = DMMYN->BCS_API(), name = LoginName, former, newPassword, &response] {
                api->ChangePassword(name, former, newPassword, response);
            });
        } catch (const EBCS_Error &error) {
            failure = error.Message();
        }
    }
    // A change the gateway made holds, also when "取消" came too late to stop it.
    if (response.Result == 0)
        LoginPassword = newPassword;
    if (m_exchange.cancelled())
        return; // "取消" has closed the dialog meanwhile
    if (!failure.isEmpty())
        ShowMsgBox(failure, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
    ShowResultMessage(response.Result);
}

void TFrmEditPassWord::reject()
{
    m_exchange.cancel();
    QDialog::reject();
}

bool ShowEditPassWord()
{
    TFrmEditPassWord frm;
    return frm.exec() == QDialog::Accepted;
}
