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
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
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

    {
        WaitCursor wait;
        ui->btnOK->setEnabled(false);
        TChangePasswordResponse response;
        try {
            DMMYN->BCS_API()->ChangePassword(LoginName, former, newPassword, response);
        } catch (const EBCS_Error &error) {
            ShowMsgBox(error.Message(), QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        }
        ShowResultMessage(response.Result);
        if (response.Result == 0)
            LoginPassword = newPassword;
    }
    ui->btnOK->setEnabled(true);
}

bool ShowEditPassWord()
{
    TFrmEditPassWord frm;
    return frm.exec() == QDialog::Accepted;
}
