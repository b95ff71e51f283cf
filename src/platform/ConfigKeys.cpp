#include "platform/ConfigKeys.h"

#include "platform/AppPath.h"
#include "platform/IniFile.h"
#include "platform/ProtectedValue.h"

#include <iterator>

namespace {

constexpr ConfigKeyInfo kConfigKeys[] = {
    {ConfigKey::DefaultUserName, "SysOption", "DefaultUserName", ConfigType::Text, ""},
    {ConfigKey::SavePassWord, "SysOption", "SavePassWord", ConfigType::Flag, "0"},
    {ConfigKey::AutoLogin, "SysOption", "AutoLogin", ConfigType::Flag, "0"},
    {ConfigKey::PassWord, "SysOption", "PassWord", ConfigType::Secret, ""},
    {ConfigKey::ViewName, "SysOption", "ViewName", ConfigType::Text, "默认显示列表"},
    {ConfigKey::BirthdayRemind, "SysOption", "BirthdayRemind", ConfigType::Flag, "1"},
    {ConfigKey::DefaultSkinIndex, "SysOption", "DefaultSkinIndex", ConfigType::Text, "Charm.skn"},
    {ConfigKey::NumberPlan, "SysOption", "NumberPlan", ConfigType::Text, ""},
    {ConfigKey::OpenPath, "SysOption", "OpenPath", ConfigType::Folder, ""},
    {ConfigKey::SavePath, "SysOption", "SavePath", ConfigType::Folder, ""},
    {ConfigKey::NetType, "NetSet", "NetType", ConfigType::Number, "0"},
    {ConfigKey::NetAddress, "NetSet", "NetAddress", ConfigType::Text, ""},
    {ConfigKey::NetPort, "NetSet", "NetPort", ConfigType::Number, "1080"},
    {ConfigKey::NetUserName, "NetSet", "NetUserName", ConfigType::Text, ""},
    {ConfigKey::NetPassword, "NetSet", "NetPassword", ConfigType::Secret, ""},
    // The main window's place and size, and its splitters, as the window
    // keeps them between runs (Qt's saved states, in base64; the splitters
    // joined by ',').
    {ConfigKey::MainWindowGeometry, "MainWindow", "Geometry", ConfigType::Text, ""},
    {ConfigKey::MainWindowSplitters, "MainWindow", "Splitters", ConfigType::Text, ""},
    {ConfigKey::BackupPath, "BackupOption", "BackupPath", ConfigType::Folder, "Backup/"},
    {ConfigKey::LastBackupDate, "BackupOption", "LastBackupDate", ConfigType::Date, ""},
    {ConfigKey::OptOutHint, "SysOption", "OptOutHint", ConfigType::Flag, "0"},
    {ConfigKey::OptOutHintText, "SysOption", "OptOutHintText", ConfigType::Text, "回T退订"},
};

QString sectionOf(ConfigKey key)
{
    return QString::fromUtf8(configKeyInfo(key).section);
}

QString nameOf(ConfigKey key)
{
    return QString::fromUtf8(configKeyInfo(key).name);
}

} // namespace

const ConfigKeyInfo &configKeyInfo(ConfigKey key)
{
    for (const ConfigKeyInfo &info : kConfigKeys)
        if (info.key == key)
            return info;
    Q_UNREACHABLE();
}

namespace Config {

QString file()
{
    return AppFile(QStringLiteral("Config.ini"));
}

QString defaultText(ConfigKey key)
{
    const ConfigKeyInfo &info = configKeyInfo(key);
    const QString value = QString::fromUtf8(info.defaultValue);
    return info.type == ConfigType::Folder ? AppPath() + value : value;
}

QString text(ConfigKey key)
{
    return ReadIniString(file(), sectionOf(key), nameOf(key), defaultText(key));
}

bool flag(ConfigKey key)
{
    return ReadIniBool(file(), sectionOf(key), nameOf(key), defaultText(key) != QLatin1String("0"));
}

int number(ConfigKey key)
{
    return ReadIniInt(file(), sectionOf(key), nameOf(key), defaultText(key).toInt());
}

QString secret(ConfigKey key)
{
    const QString stored = ReadIniString(file(), sectionOf(key), nameOf(key), QString());
    return stored.isEmpty() ? QString() : ProtectedValue::forCurrentUser().unprotect(stored);
}

QDate date(ConfigKey key)
{
    return ReadIniDate(file(), sectionOf(key), nameOf(key), QDate());
}

bool setText(ConfigKey key, const QString &value, QString *error)
{
    return WriteIniString(file(), sectionOf(key), nameOf(key), value, error);
}

bool setFlag(ConfigKey key, bool value, QString *error)
{
    return WriteIniBool(file(), sectionOf(key), nameOf(key), value, error);
}

bool setNumber(ConfigKey key, int value, QString *error)
{
    return WriteIniString(file(), sectionOf(key), nameOf(key), QString::number(value), error);
}

bool setSecret(ConfigKey key, const QString &secret, QString *error)
{
    // A secret that cannot be sealed is not stored at all, and the one stored
    // before stays: writing it empty would forget it while reporting success.
    const QString stored = ProtectedValue::forCurrentUser().protect(secret, error);
    if (stored.isEmpty() && !secret.isEmpty())
        return false;
    return WriteIniString(file(), sectionOf(key), nameOf(key), stored, error);
}

bool setDate(ConfigKey key, const QDate &value, QString *error)
{
    return WriteIniDate(file(), sectionOf(key), nameOf(key), value, error);
}

} // namespace Config
