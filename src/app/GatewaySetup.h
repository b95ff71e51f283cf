#pragma once

#include <QString>

class TBCS_API;

// Where the gateway is: the build's gateway host name resolved to its first
// IPv4 address, or the build's fallback address when it does not resolve;
// the build's port. MOYUN_GATEWAY=HOST:PORT in the environment replaces
// both (demos and tests point the program at a local gateway with it).
struct GatewayAddress {
    QString host;
    int port = 0;
};

GatewayAddress DefaultGatewayAddress();

// Parses "HOST:PORT" ("[::1]:8000" for an IPv6 address); false when it is
// not of that form or the port is not 1..65535.
bool ParseGatewayOverride(const QString &text, GatewayAddress &address);

// Sets the gateway client's address and the proxy settings of Config.ini
// (NetSet: NetType, and with a proxy NetAddress, NetPort, NetUserName and
// the protected NetPassword).
void ConfigureGatewayClient(TBCS_API &client);
