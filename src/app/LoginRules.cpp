#include "app/LoginRules.h"

#include "platform/ConfigKeys.h"

AccountStateOutcome accountStateOutcome(int accountState)
{
    AccountStateOutcome outcome;
    switch (accountState) {
    case AccountState::NotActivated:
        outcome.refusal = QStringLiteral("账号未激活，请联系客服！");
        break;
    case AccountState::InService:
        outcome.loggedIn = true;
        outcome.goesOnline = true;
        break;
    case AccountState::Disabled:
        outcome.refusal = QStringLiteral("账号已停用，请联系客服！");
        break;
    case AccountState::Invalid:
        outcome.refusal = QStringLiteral("非法账号！");
        break;
    default:
        // States the client does not know let the user in without changing
        // whether the session is online.
        outcome.loggedIn = true;
        break;
    }
    return outcome;
}

LoginSettings LoginSettings::load()
{
    LoginSettings settings;
    settings.userName = Config::text(ConfigKey::DefaultUserName);
    settings.savePassword = Config::flag(ConfigKey::SavePassWord);
    settings.autoLogin = Config::flag(ConfigKey::AutoLogin);
    if (settings.savePassword)
        settings.password = Config::secret(ConfigKey::PassWord);
    return settings;
}

bool LoginSettings::save(QString *error) const
{
    if (!Config::setText(ConfigKey::DefaultUserName, userName.trimmed(), error))
        return false;
    if (!Config::setFlag(ConfigKey::SavePassWord, savePassword, error))
        return false;
    if (!Config::setFlag(ConfigKey::AutoLogin, autoLogin, error))
        return false;
    if (savePassword && !Config::setSecret(ConfigKey::PassWord, password.trimmed(), error))
        return false;
    return true;
}
