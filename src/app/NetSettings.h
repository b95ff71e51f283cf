#pragma once

#include <QString>

class TBCS_API;

// The [NetSet] section of Config.ini as the network settings dialog shows and
// saves it: how the gateway is reached, directly or through a SOCKS5 proxy.
struct NetSettings {
    enum Type { Direct = 0, Socks5 = 1 };

    int type = Direct;
    QString address;
    QString port;
    QString userName;
    QString password; // opened from its protected form

    // As the dialog opens: NetType (0 unless it reads 1), the other keys
    // defaulting to empty.
    static NetSettings loadStored();
    // The proxy fields again, as switching to a SOCKS5 proxy fills them: a
    // port that is missing or empty reads "1080".
    static NetSettings loadProxyFields();

    // Writes NetType, NetAddress, NetPort, NetUserName (trimmed) and
    // NetPassword (trimmed, protected); stops at the first write that fails.
    bool save(QString *error = nullptr) const;

    // Puts the proxy into the running gateway client: LinkType 1 and the
    // trimmed address, user name and password, with the port already parsed.
    void applyProxyTo(TBCS_API &client, int proxyPort) const;
};

// NetSet/NetType as the gateway client's LinkType: 0 direct, 1 SOCKS5. Any
// other value (a hand-edited file) reads as 0, with a line in the debug
// output, which is also what the network dialog then shows ("不使用代理").
int ConfiguredLinkType();

// A proxy port typed by the user: a whole number from 1 to 65535. Returns 0
// and the reason in *error otherwise.
int parseProxyPort(const QString &text, QString *error = nullptr);

// The connection test logs in with the probe account: any answer but the
// communication-failure code 1 (also what a failed exchange leaves) proves
// that the gateway was reached, a refusal of the probe account included.
bool probeReachedGateway(int result);
