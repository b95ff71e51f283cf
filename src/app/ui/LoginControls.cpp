#include "app/ui/LoginControls.h"

#include <QCheckBox>
#include <QLineEdit>

void LoginControls::show(const LoginSettings &settings) const
{
    userName->setText(settings.userName);
    savePassword->setChecked(settings.savePassword);
    autoLogin->setChecked(settings.autoLogin);
    if (settings.savePassword)
        password->setText(settings.password);
}

LoginSettings LoginControls::typed() const
{
    LoginSettings settings;
    settings.userName = userName->text();
    settings.savePassword = savePassword->isChecked();
    settings.autoLogin = autoLogin->isChecked();
    settings.password = password->text();
    return settings;
}
