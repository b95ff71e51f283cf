#pragma once

#include "GatewaySimulator.h"
#include "gateway/BCS_API.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QTest>

// A simulator with one account, and a client pointed at it with a fixed clock
// and short time-outs, so a fault costs the test a fraction of a second.
struct GatewayFixture {
    GatewaySimulator sim;
    FixedClock clock{QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7))};
    TBCS_API api{nullptr, &clock};

    static constexpr const char *Account = "alice";
    static constexpr const char *Password = "abc";

    GatewayFixture()
    {
        SimAccount account;
        account.name = QString::fromLatin1(Account);
        account.password = QString::fromLatin1(Password);
        account.agent = QStringLiteral("测试服务商 电话：010-12345678");
        sim.addAccount(account);
        QString error;
        if (!sim.start(0, &error))
            qFatal("simulator does not start: %s", qPrintable(error));
        api.Host = GatewaySimulator::host();
        api.Port = sim.port();
        api.ConnectTimeoutMs = 5000;
        api.ReadTimeoutMs = 2000;
        api.WriteTimeoutMs = 2000;
    }

    QString account() const { return QString::fromLatin1(Account); }
    QString password() const { return QString::fromLatin1(Password); }

    // The bytes of the last request the simulator received.
    QByteArray lastRaw() const
    {
        const auto journal = sim.journal();
        return journal.isEmpty() ? QByteArray() : journal.constLast().raw;
    }
};

// Readable comparison of byte strings in failure messages.
inline QByteArray hex(const QByteArray &bytes)
{
    return bytes.toHex(' ');
}

inline QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(value >> 24);
    bytes[1] = char(value >> 16);
    bytes[2] = char(value >> 8);
    bytes[3] = char(value);
    return bytes;
}

// A text field as the gateway expects it: the bytes, then zeros to width.
inline QByteArray field(const QByteArray &bytes, int width)
{
    QByteArray f = bytes.left(width);
    f.append(width - f.size(), '\0');
    return f;
}
