#include "app/ui/Login.h"
#include "ui_Login.h"

#include "app/LoginRules.h"
#include "app/ui/LoginBanner.h"
#include "app/ui/LoginControls.h"
#include "app/ui/MYNDM.h"
#include "app/ui/NetSet.h"
#include "app/ui/WaitCursor.h"
#include "gateway/BCS_API.h"

#include <QTimer>

namespace {
constexpr int kAutoLoginDelayMs = 200;

// The links take the palette's link colour, which the skin keeps readable.
QString linkText(const QString &text)
{
    return QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped());
}
} // namespace

TFrmLogin::TFrmLogin(LoginOccasion occasion, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), ui(new Ui::TFrmLogin)
{
    ui->setupUi(this);
    showBanner(false);
    ui->bsPngImageView1->installEventFilter(this);

    // Shown as links; the service offers no page behind them.
    ui->bsSkinLinkLabel1->setText(linkText(ui->bsSkinLinkLabel1->text()));
    ui->bsSkinLinkLabel2->setText(linkText(ui->bsSkinLinkLabel2->text()));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kAutoLoginDelayMs);
    connect(Timer1, &QTimer::timeout, this, &TFrmLogin::Timer1Timer);

    // Enter in the password box reaches btnLogin as the dialog's default
    // button; a second connection to the box's returnPressed would log in twice.
    connect(ui->btnLogin, &QPushButton::clicked, this, &TFrmLogin::btnLoginClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &TFrmLogin::reject);
    connect(ui->btnOffLine, &QPushButton::clicked, this, &TFrmLogin::btnOffLineClick);
    connect(ui->btnAddNewUser, &QPushButton::clicked, this, &TFrmLogin::btnAddNewUserClick);

    FormCreate(occasion);
}

TFrmLogin::~TFrmLogin() = default;

LoginControls TFrmLogin::loginControls() const
{
    return LoginControls{ui->edtUserName, ui->CRBSavePassWord, ui->CRBAutoLogin, ui->EdtPassWord};
}

void TFrmLogin::FormCreate(LoginOccasion occasion)
{
    const LoginSettings settings = LoginSettings::load();
    // The hidden check box still carries AutoLogin through a later login.
    loginControls().show(settings);
    if (settings.autoLogin && occasion == LoginOccasion::ProgramStart)
        Timer1->start();
}

void TFrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->EdtPassWord->setFocus();
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->bsPngImageView1) {
        if (event->type() == QEvent::Enter) {
            showBanner(true);
        } else if (event->type() == QEvent::Leave) {
            showBanner(false);
        } else if (event->type() == QEvent::Resize) {
            m_banner[0] = m_banner[1] = QPixmap(); // drawn again at the new width
            showBanner(m_bannerHovered);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmLogin::showBanner(bool hovered)
{
    m_bannerHovered = hovered;
    QLabel *view = ui->bsPngImageView1;
    QPixmap &picture = m_banner[hovered ? 1 : 0];
    const int width = qMax(1, view->width());
    if (picture.isNull() || picture.deviceIndependentSize().toSize().width() != width)
        picture = LoginBannerPicture(hovered, width, view->minimumHeight());
    view->setPixmap(picture);
}

void TFrmLogin::Timer1Timer()
{
    Timer1->stop();
    btnLoginClick();
}

void TFrmLogin::btnLoginClick()
{
    LoginName = ui->edtUserName->text().trimmed();
    LoginPassword = ui->EdtPassWord->text().trimmed();
    if (LoginName.isEmpty()) {
        ShowMsgBox(QStringLiteral("请选择登录账号！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        ui->edtUserName->setFocus();
        return;
    }
    if (LoginPassword.isEmpty()) {
        ShowMsgBox(QStringLiteral("请输入登录密码！"), QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        ui->EdtPassWord->setFocus();
        return;
    }

    TLoginResponse response;
    {
        // The dialog stays painted and "取消" answers while the gateway is asked.
        const ExchangeBusy busy({ui->edtUserName, ui->EdtPassWord, ui->btnLogin, ui->btnOffLine, ui->btnAddNewUser});
        try {
            m_exchange.run([api = DMMYN->BCS_API(), name = LoginName, password = LoginPassword, &response] {
                api->Login(name, password, response);
            });
        } catch (const EBCS_Error &) {
            // Only the message of the result code (1, communication failure) is shown.
        }
    }
    if (m_exchange.cancelled())
        return; // "取消" has closed the dialog meanwhile

    if (response.Result != 0) {
        ShowResultMessage(response.Result);
        ui->EdtPassWord->setFocus();
        ui->EdtPassWord->selectAll();
        return;
    }

    const AccountStateOutcome outcome = accountStateOutcome(response.AccountState);
    if (!outcome.loggedIn) {
        ShowMsgBox(outcome.refusal, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
        return;
    }
    if (outcome.goesOnline)
        IsOnline = true;

    const LoginSettings settings = loginControls().typed();
    QString error;
    if (!settings.save(&error))
        ShowMsgBox(error, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
    accept();
}

void TFrmLogin::reject()
{
    m_exchange.cancel();
    QDialog::reject();
}

void TFrmLogin::btnOffLineClick()
{
    IsOnline = false;
    accept();
}

void TFrmLogin::btnAddNewUserClick()
{
    ShowNetSet();
}

bool ShowLogin(LoginOccasion occasion)
{
    // Each attempt puts the typed texts into the session. A dialog left
    // without confirming gives the session back the account it had, so that
    // a failed try at "切换用户" does not leave the gateway requests and the
    // lock screen on an account nobody logged in with.
    const QString name = LoginName;
    const QString password = LoginPassword;
    TFrmLogin frm(occasion);
    if (frm.exec() == QDialog::Accepted)
        return true;
    LoginName = name;
    LoginPassword = password;
    return false;
}
