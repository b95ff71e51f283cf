#include "cli/GatewayClientSetup.h"

#include "app/NetSettings.h"
#include "gateway/BCS_API.h"
#include "platform/ConfigKeys.h"

#include "BuildSettings.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>

bool ParseHostPort(const QString &text, int defaultPort, QString *host, int *port)
{
    QString h = text.trimmed();
    QString p;
    if (h.startsWith(QLatin1Char('['))) {
        const qsizetype close = h.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        p = h.mid(close + 1);
        h = h.mid(1, close - 1);
        if (!p.isEmpty() && !p.startsWith(QLatin1Char(':')))
            return false;
        p = p.mid(1);
    } else if (h.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = h.indexOf(QLatin1Char(':'));
        p = h.mid(colon + 1);
        h = h.left(colon);
    }
    if (h.isEmpty())
        return false;
    int value = defaultPort;
    if (!p.isEmpty()) {
        bool ok = false;
        value = p.toInt(&ok);
        if (!ok)
            return false;
    }
    if (value <= 0 || value > 65535)
        return false;
    *host = h;
    *port = value;
    return true;
}

QString DefaultGatewayAddress()
{
    const QHostInfo info = QHostInfo::fromName(QString::fromUtf8(BuildSettings::GatewayHost));
    for (const QHostAddress &address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    return QString::fromUtf8(BuildSettings::GatewayAddress);
}

bool ConfigureGatewayClient(const CliContext &context, TBCS_API &api, QString *error)
{
    if (!context.gateway.isEmpty()) {
        if (!ParseHostPort(context.gateway, BuildSettings::GatewayPort, &api.Host, &api.Port)) {
            *error = QStringLiteral("--gateway wants HOST:PORT, not ") + context.gateway;
            return false;
        }
    } else {
        api.Host = DefaultGatewayAddress();
        api.Port = BuildSettings::GatewayPort;
    }

    if (!context.socks5.isEmpty()) {
        if (!ParseHostPort(context.socks5, 1080, &api.ProxyHost, &api.ProxyPort)) {
            *error = QStringLiteral("--socks5 wants HOST:PORT, not ") + context.socks5;
            return false;
        }
        api.LinkType = 1;
        api.ProxyUserName = context.proxyUser;
        api.ProxyPassword.clear();
    } else if (!context.home.isEmpty() && QFileInfo::exists(Config::file())) {
        api.LinkType = ConfiguredLinkType();
        if (api.LinkType != 0) {
            api.ProxyHost = Config::text(ConfigKey::NetAddress).trimmed();
            api.ProxyPort = Config::number(ConfigKey::NetPort);
            api.ProxyUserName = Config::text(ConfigKey::NetUserName);
            api.ProxyPassword = Config::secret(ConfigKey::NetPassword);
            if (!context.proxyUser.isEmpty())
                api.ProxyUserName = context.proxyUser;
        }
    }
    if (api.LinkType == 1 && !api.ProxyUserName.isEmpty() &&
        (api.ProxyPassword.isEmpty() || qEnvironmentVariableIsSet("MOYUN_PROXY_PASSWORD")))
        api.ProxyPassword = context.password("MOYUN_PROXY_PASSWORD", QStringLiteral("Proxy password: "));
    return true;
}
