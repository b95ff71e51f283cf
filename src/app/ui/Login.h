#pragma once

#include "gateway/ExchangeThread.h"

#include <QDialog>
#include <QPixmap>

#include <memory>

struct LoginControls;

class QTimer;

namespace Ui {
class TFrmLogin;
}

// When the login dialog is shown: auto-login applies to the program's start
// only, so that "切换用户" and the online check let the user pick an account.
enum class LoginOccasion { ProgramStart, Again };

// The login dialog: logs in to the gateway with the account and password, or
// lets the user work offline. It fills the session's LoginName,
// LoginPassword and IsOnline and remembers the account in Config.ini.
class TFrmLogin : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmLogin(LoginOccasion occasion = LoginOccasion::ProgramStart, QWidget *parent = nullptr);
    ~TFrmLogin() override;

    // "取消" and Esc: a login on its way is abandoned at once.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate(LoginOccasion occasion);
    LoginControls loginControls() const;
    void btnLoginClick();
    void btnOffLineClick();
    void btnAddNewUserClick();
    void Timer1Timer();
    void showBanner(bool hovered);

    std::unique_ptr<Ui::TFrmLogin> ui;
    QTimer *Timer1 = nullptr;
    QPixmap m_banner[2]; // picture 0, and picture 1 while the mouse is over it
    bool m_bannerHovered = false;
    WindowExchange m_exchange; // the login, off the dialog's thread
};

// Shows the login dialog modally; true when it closed confirmed (logged in,
// or offline use chosen). When it did not, LoginName and LoginPassword are
// what they were before it opened.
bool ShowLogin(LoginOccasion occasion);
