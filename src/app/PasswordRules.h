#pragma once

#include <QString>

// The checks of the change-password dialog, in the order it makes them.
// Every text is taken trimmed.
struct PasswordChangeCheck {
    enum Field { None, Former, New, Checkout };

    Field focus = None; // the box that gets the focus when refused
    QString message;    // information shown when refused

    bool accepted() const { return focus == None; }
};

// The shortest new password, in bytes of the GBK code page: a Chinese
// character counts two.
constexpr int MinimumPasswordBytes = 6;

PasswordChangeCheck checkPasswordChange(const QString &former, const QString &newPassword, const QString &checkout);
