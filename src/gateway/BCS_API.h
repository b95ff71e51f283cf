#pragma once

#include "gateway/GatewayRecords.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class Clock;
class QTcpSocket;

// The only exception of the gateway client: the failed operation's fixed text.
class EBCS_Error : public std::exception
{
public:
    explicit EBCS_Error(const QString &message, bool requestMayHaveArrived = true);
    const QString &Message() const { return m_message; }
    // False only when the failure came before the request's first byte was
    // written (no connection, a refused proxy, a list too long): the gateway
    // cannot have seen it. A submit that failed after that may have been
    // accepted and charged.
    bool requestMayHaveArrived() const { return m_mayHaveArrived; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
    bool m_mayHaveArrived;
};

// The gateway client. Each operation opens its own TCP connection (direct or
// through a SOCKS5 proxy), sends one request, reads one response and closes
// the connection again. Operations are synchronous: they block the calling
// thread until the exchange is over, bounded by the time-outs below, so a
// gateway that stops answering never hangs the program. The windows run them
// on an ExchangeThread, whose cancel() ends the exchange within a few
// milliseconds (the waits are sliced; a name lookup and a proxy's handshake
// are not). The object keeps no
// state between operations except its settings, so it works on the GUI
// thread, in moyun-cli and on a worker thread. Operations called from
// several threads at once take turns: one waits until the other's exchange
// is over, so there is never more than one connection.
//
// Every operation first sets its response's Result to 1 (communication
// failure); any failure of the exchange raises EBCS_Error with the
// operation's text and leaves Result at 1 and the other fields at zero. A
// Result other than 0 from the gateway is no failure: the operation returns.
class TBCS_API : public QObject
{
    Q_OBJECT

public:
    // clock gives SequenceNo; it must outlive the client (nullptr: the system's clock).
    explicit TBCS_API(QObject *owner = nullptr, const Clock *clock = nullptr);
    ~TBCS_API() override;

    // Connection settings: plain members, read at the next Connect.
    QString Host;          // gateway host; the default gateway address of the build
    int Port = 8000;       // gateway TCP port
    int LinkType = 0;      // 0 direct, 1 through a SOCKS5 proxy; anything else fails every operation
    QString ProxyHost;     // SOCKS5 proxy host
    int ProxyPort = 0;     // SOCKS5 proxy port
    QString ProxyUserName; // empty: the proxy is offered no authentication, whatever ProxyPassword holds
    QString ProxyPassword;

    // Bounds of one exchange, in milliseconds. The connect bound covers the
    // TCP connect and the proxy handshake; a host name (Host without a proxy,
    // ProxyHost) is first looked up by the system resolver, within its own
    // time-outs (the data module passes addresses). The write bound
    // applies to each of the request's writes, the read bound to each exact
    // read (a response's fixed part, a ReceiveSms head, one message record),
    // however many TCP segments the bytes arrive in.
    int ConnectTimeoutMs = 60000;
    int WriteTimeoutMs = 30000;
    int ReadTimeoutMs = 30000;
    // One ReceiveSms as a whole, from its request to its last record, is
    // bounded too, and reads at most MaxReceiveRecords records: a peer that
    // drips records or claims more than that cannot hold the caller for
    // longer or fill it with more.
    int ReceiveTimeoutMs = 120000;
    int MaxReceiveRecords = 5000;

    void setClock(const Clock *clock);

    // The 12-byte header: TotalLength, CommandID and SequenceNo ("mmddhhnnss"
    // of the clock's local time), big-endian. Raises "SetHead error".
    QByteArray SetHead(quint32 command, quint32 totalLength) const;

    // Opens the connection for one operation, closing any open one first.
    void Connect();
    // Closes the connection if one is open. Raises "Socket Close error".
    void Disconnect();

    // Account commands.
    void Login(const QString &account, const QString &password, TLoginResponse &response);
    void QueryBalance(const QString &account, const QString &password, TQueryBalanceResponse &response);
    void ChangePassword(const QString &account, const QString &password, const QString &newPassword,
                        TChangePasswordResponse &response);
    void GetSMSFeeInfo(const QString &account, const QString &password, TSMSFeeInfoResponse &response);
    void GetTagentInfo(const QString &account, const QString &password, TTagentInfoResponse &response);
    void getLONGSMSINFO(const QString &account, const QString &password, TLongSmsInfoResponse &response);
    void GetClientNewVersInfo(const QString &account, const QString &password, const QString &clientVersion,
                              TClientNewVersInfoResponse &response);

    // Message commands. numberList is the numbers joined by "," (at most
    // 12 999 GBK bytes; a longer list fails without being sent), numberCount
    // is passed as given. scheduleTime is 14 digits, yyyymmddhhnnss.
    void SendSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                 const QString &content, quint8 sendFlag, TSendSmsResponse &response);
    void SendLongSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                     const QString &content, quint8 sendFlag, TSendSmsResponse &response);
    void SendTimeSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                     const QString &scheduleTime, const QString &content, quint8 sendFlag, TSendSmsResponse &response);
    void SendTimeLongSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                         const QString &scheduleTime, const QString &content, quint8 sendFlag,
                         TSendSmsResponse &response);

    // Empties the three lists, then appends one entry to each per message
    // record, in order. True when the gateway's EndFlag is 0 (nothing more to
    // fetch). After a failure the lists hold the records read before it.
    // A head that claims more than MaxReceiveRecords records fails the
    // exchange once that many are read; so does the ReceiveTimeoutMs bound.
    bool ReceiveSms(const QString &account, const QString &password, QStringList &contents, QStringList &sendTimes,
                    QStringList &senders);
    // The same, handing each record to onRecord (with its answer's head) as
    // soon as it is read, before the next is read: records read before a
    // failure have been handed on. onRecord runs on the calling thread; an
    // exception from it fails the exchange.
    using ReceivedSmsHandler = std::function<void(const TReceivedSms &message, const TReceiveSmsHead &head)>;
    bool ReceiveSms(const QString &account, const QString &password, const ReceivedSmsHandler &onRecord);

private:
    QByteArray newRequest(quint32 command, int fixedSize, int variableSize, const QString &account,
                          const QString &password) const;
    template<typename Response, typename Build>
    void run(const QString &failureText, Response &response, const Build &build, int responseSize,
             bool (*decode)(const QByteArray &, Response &));
    // *writing is set once the connection stands and the request starts to go out.
    QByteArray exchange(const QByteArray &fixed, const QByteArray &variable, int responseSize, bool *writing = nullptr);
    void submit(quint32 command, int fixedSize, int contentWidth, bool scheduled, const QString &failureText,
                const QString &account, const QString &password, const QString &numberList, int numberCount,
                const QString &scheduleTime, const QString &content, quint8 sendFlag, TSendSmsResponse &response);
    void writeAll(const QByteArray &bytes);
    // overall: a bound of the whole operation that may end the read sooner.
    QByteArray readExactly(int size, QDeadlineTimer overall = QDeadlineTimer(QDeadlineTimer::Forever));
    void abandonConnection() noexcept;

    const Clock *m_clock;
    // Held for a whole operation (and by Connect and Disconnect, which the
    // operations call while holding it).
    std::recursive_mutex m_turn;
    std::unique_ptr<QTcpSocket> m_socket;
};
