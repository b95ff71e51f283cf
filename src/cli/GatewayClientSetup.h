#pragma once

#include "cli/CliCommand.h"

#include <QString>

class TBCS_API;

// Points a gateway client at the gateway the global options name:
//  - --gateway HOST[:PORT], else the build's gateway host (resolved; its
//    fallback address when it does not resolve) and port 8000;
//  - --socks5 HOST:PORT with --proxy-user; the proxy password comes from
//    MOYUN_PROXY_PASSWORD or the terminal, and is asked only with a user name;
//  - without --socks5, the proxy settings of Config.ini (NetSet) when --home
//    names a folder that has one; --proxy-user and MOYUN_PROXY_PASSWORD
//    override its user name and password.
// False with a message for an option that does not parse.
bool ConfigureGatewayClient(const CliContext &context, TBCS_API &api, QString *error);

// "HOST:PORT" (or "HOST" with defaultPort; "[v6]:PORT" for IPv6).
bool ParseHostPort(const QString &text, int defaultPort, QString *host, int *port);

// The build's gateway host as an IPv4 address, else its fallback address.
QString DefaultGatewayAddress();
