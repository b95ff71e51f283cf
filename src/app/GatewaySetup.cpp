#include "app/GatewaySetup.h"

#include "BuildSettings.h"
#include "app/NetSettings.h"
#include "app/Shell.h"
#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"

#include <QDebug>

bool ParseGatewayOverride(const QString &text, GatewayAddress &address)
{
    const QString value = text.trimmed();
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = value.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const int port = value.mid(colon + 1).toInt(&ok);
    if (host.isEmpty() || !ok || port < 1 || port > 65535)
        return false;
    address = {host, port};
    return true;
}

GatewayAddress DefaultGatewayAddress()
{
    const QString override = qEnvironmentVariable("MOYUN_GATEWAY");
    if (!override.isEmpty()) {
        GatewayAddress address;
        if (ParseGatewayOverride(override, address))
            return address;
        qWarning().noquote() << "MOYUN_GATEWAY is not HOST:PORT, ignored:" << override;
    }
    GatewayAddress address;
    address.port = BuildSettings::GatewayPort;
    if (!ResolveHostAddress(QString::fromUtf8(BuildSettings::GatewayHost), address.host) || address.host.isEmpty())
        address.host = QString::fromUtf8(BuildSettings::GatewayAddress);
    return address;
}

void ConfigureGatewayClient(TBCS_API &client)
{
    const GatewayAddress address = DefaultGatewayAddress();
    client.Host = address.host;
    client.Port = address.port;
    client.LinkType = ConfiguredLinkType();
    if (client.LinkType != 0) {
        client.ProxyHost = Config::text(ConfigKey::NetAddress);
        client.ProxyPort = Config::number(ConfigKey::NetPort);
        client.ProxyUserName = Config::text(ConfigKey::NetUserName);
        client.ProxyPassword = Config::secret(ConfigKey::NetPassword);
    }
}
