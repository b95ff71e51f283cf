#pragma once

#include <QDate>
#include <QString>

// Every section and key of Config.ini, with its type and default. Readers go
// through Config below, so a default is written down once, in ConfigKeys.cpp.
enum class ConfigKey {
    DefaultUserName,
    SavePassWord,
    AutoLogin,
    PassWord,
    ViewName,
    BirthdayRemind,
    DefaultSkinIndex,
    NumberPlan,
    OpenPath,
    SavePath,
    NetType,
    NetAddress,
    NetPort,
    NetUserName,
    NetPassword,
    MainWindowGeometry,
    MainWindowSplitters,
    BackupPath,
    LastBackupDate,
    OptOutHint,     // append the opt-out hint to every text sent
    OptOutHintText, // the hint ("回T退订")
};

enum class ConfigType {
    Text,   // plain text
    Flag,   // "1"/"0"
    Number, // a whole number as text
    Folder, // a folder with a trailing '/'; default relative to AppPath
    Secret, // a protected value (ProtectedValue)
    Date,   // yyyy-MM-dd
};

struct ConfigKeyInfo {
    ConfigKey key;
    const char *section;
    const char *name;
    ConfigType type;
    const char *defaultValue; // for Folder: relative to AppPath
};

const ConfigKeyInfo &configKeyInfo(ConfigKey key);

// Reads and writes Config.ini in AppPath through the INI operations.
namespace Config {

QString file();

QString defaultText(ConfigKey key);

QString text(ConfigKey key);   // Text, Number (as stored), Folder
bool flag(ConfigKey key);      // Flag
int number(ConfigKey key);     // Number: a value that is no whole number reads as the default
QString secret(ConfigKey key); // Secret, opened; empty when it does not open
QDate date(ConfigKey key);     // Date; invalid when missing

bool setText(ConfigKey key, const QString &value, QString *error = nullptr);
bool setFlag(ConfigKey key, bool value, QString *error = nullptr);
bool setNumber(ConfigKey key, int value, QString *error = nullptr);
bool setSecret(ConfigKey key, const QString &secret, QString *error = nullptr);
bool setDate(ConfigKey key, const QDate &value, QString *error = nullptr);

} // namespace Config
