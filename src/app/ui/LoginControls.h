#pragma once

#include "app/LoginRules.h"

class QCheckBox;
class QLineEdit;

// The account controls the login dialog and the system settings share: the
// account name, the password and the two hidden switches that remember them.
struct LoginControls {
    QLineEdit *userName;
    QCheckBox *savePassword;
    QCheckBox *autoLogin;
    QLineEdit *password;

    // Puts the remembered settings into the controls; the password only while
    // it is remembered.
    void show(const LoginSettings &settings) const;
    // The settings as the controls hold them now.
    LoginSettings typed() const;
};
