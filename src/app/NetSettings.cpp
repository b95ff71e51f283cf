#include "app/NetSettings.h"

#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"

#include <QDebug>

namespace {

QString storedText(ConfigKey key, const QString &defaultValue = QString())
{
    const ConfigKeyInfo &info = configKeyInfo(key);
    return ReadIniString(Config::file(), QString::fromUtf8(info.section), QString::fromUtf8(info.name), defaultValue);
}

} // namespace

int ConfiguredLinkType()
{
    const int type = Config::number(ConfigKey::NetType);
    if (type == NetSettings::Direct || type == NetSettings::Socks5)
        return type;
    qDebug().noquote() << "Config.ini: NetType" << type << "is neither 0 nor 1; connecting directly";
    return NetSettings::Direct;
}

NetSettings NetSettings::loadStored()
{
    NetSettings settings;
    settings.type = ConfiguredLinkType() == Socks5 ? Socks5 : Direct;
    settings.address = storedText(ConfigKey::NetAddress);
    settings.port = storedText(ConfigKey::NetPort);
    settings.userName = storedText(ConfigKey::NetUserName);
    settings.password = Config::secret(ConfigKey::NetPassword);
    return settings;
}

NetSettings NetSettings::loadProxyFields()
{
    NetSettings settings = loadStored();
    settings.type = Socks5;
    if (settings.port.isEmpty())
        settings.port = Config::defaultText(ConfigKey::NetPort);
    return settings;
}

bool NetSettings::save(QString *error) const
{
    return Config::setText(ConfigKey::NetType, QString::number(type), error) &&
           Config::setText(ConfigKey::NetAddress, address.trimmed(), error) &&
           Config::setText(ConfigKey::NetPort, port.trimmed(), error) &&
           Config::setText(ConfigKey::NetUserName, userName.trimmed(), error) &&
           Config::setSecret(ConfigKey::NetPassword, password.trimmed(), error);
}

void NetSettings::applyProxyTo(TBCS_API &client, int proxyPort) const
{
    client.ProxyHost = address.trimmed();
    client.ProxyPort = proxyPort;
    client.LinkType = Socks5;
    client.ProxyUserName = userName.trimmed();
    client.ProxyPassword = password.trimmed();
}

int parseProxyPort(const QString &text, QString *error)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (ok && port >= 1 && port <= 65535)
        return port;
    if (error)
        *error = QStringLiteral("“%1”不是有效的端口号，端口须是 1 到 65535 之间的整数！").arg(text.trimmed());
    return 0;
}

bool probeReachedGateway(int result)
{
    return result != 1;
}
