#include "app/PasswordRules.h"

#include "platform/TextCodec.h"

namespace {
PasswordChangeCheck refuse(PasswordChangeCheck::Field field, const QString &message)
{
    PasswordChangeCheck check;
    check.focus = field;
    check.message = message;
    return check;
}
} // namespace

PasswordChangeCheck checkPasswordChange(const QString &former, const QString &newPassword, const QString &checkout)
{
    const QString oldText = former.trimmed();
    const QString newText = newPassword.trimmed();
    const QString checkText = checkout.trimmed();
    if (oldText.isEmpty())
        return refuse(PasswordChangeCheck::Former, QStringLiteral("请输入原始密码！"));
    if (newText.isEmpty())
        return refuse(PasswordChangeCheck::New, QStringLiteral("请输入新的密码！"));
    if (TextCodec::gbkLength(newText) < MinimumPasswordBytes)
        return refuse(PasswordChangeCheck::New, QStringLiteral("密码长度不得小于六位！"));
    if (checkText.isEmpty())
        return refuse(PasswordChangeCheck::Checkout, QStringLiteral("请输入密码校验！"));
    if (newText != checkText)
        return refuse(PasswordChangeCheck::New, QStringLiteral("两次密码输入不一致！"));
    return {};
}
