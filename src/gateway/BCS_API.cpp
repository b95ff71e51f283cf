#include "gateway/BCS_API.h"

#include "gateway/ExchangeThread.h"
#include "gateway/GatewayWire.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"

#include "BuildSettings.h"

#include <QDeadlineTimer>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <poll.h>

#include <algorithm>

using namespace BcsLayout;

EBCS_Error::EBCS_Error(const QString &message, bool requestMayHaveArrived)
    : m_message(message), m_utf8(message.toUtf8()), m_mayHaveArrived(requestMayHaveArrived)
{}

namespace {

// Failures inside an exchange; the operation replaces them by its own text.
[[noreturn]] void failStep(const QString &reason)
{
    throw EBCS_Error(reason);
}

bool validPort(int port)
{
    return port > 0 && port <= 65535;
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(0, deadline.remainingTime()));
}

// Waits are cut into slices this long, so that an exchange cancelled from
// its window (ExchangeThread::cancel) ends at once.
constexpr int kWaitSliceMs = 50;

// The next slice of a wait bounded by deadline; a cancelled exchange fails here.
int nextSliceMs(const QDeadlineTimer &deadline)
{
    if (ExchangeThread::cancelRequested())
        failStep(QStringLiteral("cancelled"));
    return qMin(remainingMs(deadline), kWaitSliceMs);
}

// The TCP connect, watched in slices on the socket's descriptor:
// waitForConnected gives the connect up when its own bound passes, so it is
// only asked to finish it. A name lookup before and a proxy's handshake after
// are waited for whole, within the connect bound.
void waitForTcpConnect(QTcpSocket &socket, const QDeadlineTimer &deadline)
{
    while (socket.state() == QAbstractSocket::ConnectingState && socket.socketDescriptor() >= 0) {
        pollfd watched{int(socket.socketDescriptor()), POLLOUT, 0};
        if (poll(&watched, 1, nextSliceMs(deadline)) != 0 || deadline.hasExpired())
            return;
    }
}

} // namespace

TBCS_API::TBCS_API(QObject *owner, const Clock *clock)
    : QObject(owner), Host(QString::fromUtf8(BuildSettings::GatewayAddress)), Port(BuildSettings::GatewayPort),
      m_clock(clock ? clock : &Clock::system())
{}

TBCS_API::~TBCS_API()
{
    abandonConnection();
}

void TBCS_API::setClock(const Clock *clock)
{
    m_clock = clock ? clock : &Clock::system();
}

QByteArray TBCS_API::SetHead(quint32 command, quint32 totalLength) const
{
    const quint32 sequence = GatewayWire::sequenceNumber(m_clock->now());
    if (sequence == 0)
        throw EBCS_Error(QStringLiteral("SetHead error"));
    QByteArray head(HeadSize, '\0');
    GatewayWire::putUInt32(head, 0, totalLength);
    GatewayWire::putUInt32(head, 4, command);
    GatewayWire::putUInt32(head, 8, sequence);
    return head;
}

void TBCS_API::Connect()
{
    const std::lock_guard<std::recursive_mutex> turn(m_turn);
    abandonConnection();
    if (LinkType != 0 && LinkType != 1)
        failStep(QStringLiteral("unknown link type"));
    if (!validPort(Port) || (LinkType == 1 && !validPort(ProxyPort)))
        failStep(QStringLiteral("port out of range"));

    m_socket = std::make_unique<QTcpSocket>();
    if (LinkType == 1) {
        // Qt offers user name and password authentication whenever either is
        // set; the proxy must be offered none when there is no user name.
        const bool authenticate = !ProxyUserName.isEmpty();
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, ProxyHost, quint16(ProxyPort),
                                         authenticate ? ProxyUserName : QString(),
                                         authenticate ? ProxyPassword : QString()));
    } else {
        // Never through any proxy, also not an application-wide one.
        m_socket->setProxy(QNetworkProxy::NoProxy);
    }
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    m_socket->connectToHost(Host, quint16(Port));
    waitForTcpConnect(*m_socket, deadline);
    if (!m_socket->waitForConnected(remainingMs(deadline)))
        failStep(m_socket->errorString());
    // Every request is written whole and then waits for its answer: nothing
    // is gained by holding its last bytes back.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void TBCS_API::Disconnect()
{
    const std::lock_guard<std::recursive_mutex> turn(m_turn);
    try {
        if (!m_socket)
            return;
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState && !m_socket->waitForDisconnected(WriteTimeoutMs))
            m_socket->abort();
        m_socket.reset();
    } catch (...) {
        throw EBCS_Error(QStringLiteral("Socket Close error"));
    }
}

void TBCS_API::abandonConnection() noexcept
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket.reset();
}

void TBCS_API::writeAll(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const QDeadlineTimer deadline(WriteTimeoutMs);
    if (m_socket->write(bytes) != bytes.size())
        failStep(m_socket->errorString());
    while (m_socket->bytesToWrite() > 0) {
        if (deadline.hasExpired())
            failStep(QStringLiteral("write failed or timed out"));
        // False when the slice passed (the connection stays) or the write failed.
        if (!m_socket->waitForBytesWritten(nextSliceMs(deadline)) &&
            m_socket->state() != QAbstractSocket::ConnectedState)
            failStep(QStringLiteral("write failed or timed out"));
    }
}

QByteArray TBCS_API::readExactly(int size, QDeadlineTimer overall)
{
    QByteArray bytes;
    bytes.reserve(size);
    const QDeadlineTimer deadline = std::min(QDeadlineTimer(ReadTimeoutMs), overall);
    while (bytes.size() < size) {
        if (m_socket->bytesAvailable() > 0) {
            bytes += m_socket->read(size - bytes.size());
            continue;
        }
        if (deadline.hasExpired())
            failStep(QStringLiteral("read timed out"));
        // False when the slice passed (the connection stays) or the peer
        // closed; bytes that arrived just before a close are still in the buffer.
        if (!m_socket->waitForReadyRead(nextSliceMs(deadline)) && m_socket->bytesAvailable() == 0 &&
            m_socket->state() != QAbstractSocket::ConnectedState)
            failStep(QStringLiteral("short read"));
    }
    return bytes;
}

QByteArray TBCS_API::newRequest(quint32 command, int fixedSize, int variableSize, const QString &account,
                                const QString &password) const
{
    QByteArray request(fixedSize, '\0');
    GatewayWire::putBytes(request, 0, HeadSize, SetHead(command, quint32(fixedSize + variableSize)));
    GatewayWire::putText(request, AccountOffset, AccountWidth, account);
    GatewayWire::putBytes(request, DigestOffset, DigestWidth, GatewayWire::passwordDigest(password));
    return request;
}

QByteArray TBCS_API::exchange(const QByteArray &fixed, const QByteArray &variable, int responseSize, bool *writing)
{
    Connect();
    if (writing)
        *writing = true;
    // The whole request in one write, sent at once: a second small write
    // would wait for the acknowledgement of the first (Nagle), which a peer
    // that delays its acknowledgements (a proxy, a remote gateway) holds
    // back for about 40 ms on every submit.
    writeAll(variable.isEmpty() ? fixed : fixed + variable);
    QByteArray response = readExactly(responseSize);
    Disconnect();
    return response;
}

// Runs one request/response exchange: response starts as the failure record
// (Result 1) and receives the decoded answer only when the exchange completed.
template<typename Response, typename Build>
void TBCS_API::run(const QString &failureText, Response &response, const Build &build, int responseSize,
                   bool (*decode)(const QByteArray &, Response &))
{
    const std::lock_guard<std::recursive_mutex> turn(m_turn);
    response = Response{};
    try {
        Response decoded;
        if (!decode(exchange(build(), QByteArray(), responseSize), decoded))
            failStep(QStringLiteral("bad response size"));
        response = decoded;
    } catch (...) {
        abandonConnection();
        response = Response{};
        throw EBCS_Error(failureText);
    }
}

void TBCS_API::Login(const QString &account, const QString &password, TLoginResponse &response)
{
    auto build = [&] {
        QByteArray request = newRequest(BcsCommand::Login, LoginRequestSize, 0, account, password);
        GatewayWire::putBytes(request, ClientCodeOffset, ClientCodeWidth, QByteArray(BuildSettings::ClientCode));
        return request;
    };
    run(QStringLiteral("Login error"), response, build, LoginResponseSize, GatewayWire::decodeLogin);
}

void TBCS_API::QueryBalance(const QString &account, const QString &password, TQueryBalanceResponse &response)
{
    run(
        QStringLiteral("查询余额失败！"), response,
        [&] { return newRequest(BcsCommand::QueryBalance, PrefixSize, 0, account, password); },
        QueryBalanceResponseSize, GatewayWire::decodeQueryBalance);
}

void TBCS_API::ChangePassword(const QString &account, const QString &password, const QString &newPassword,
                              TChangePasswordResponse &response)
{
    auto build = [&] {
        QByteArray request = newRequest(BcsCommand::ChangePassword, ChangePasswordRequestSize, 0, account, password);
        GatewayWire::putBytes(request, NewDigestOffset, DigestWidth, GatewayWire::passwordDigest(newPassword));
        return request;
    };
    run(QStringLiteral("ChangePassword error"), response, build, ChangePasswordResponseSize,
        GatewayWire::decodeChangePassword);
}

void TBCS_API::GetSMSFeeInfo(const QString &account, const QString &password, TSMSFeeInfoResponse &response)
{
    run(
        QStringLiteral("GetSMSFeeInfo error"), response,
        [&] { return newRequest(BcsCommand::GetSMSFeeInfo, PrefixSize, 0, account, password); }, SMSFeeInfoResponseSize,
        GatewayWire::decodeSMSFeeInfo);
}

void TBCS_API::GetTagentInfo(const QString &account, const QString &password, TTagentInfoResponse &response)
{
    run(
        QStringLiteral("GetTagentInfo error"), response,
        [&] { return newRequest(BcsCommand::GetTagentInfo, PrefixSize, 0, account, password); }, TagentInfoResponseSize,
        GatewayWire::decodeTagentInfo);
}

void TBCS_API::getLONGSMSINFO(const QString &account, const QString &password, TLongSmsInfoResponse &response)
{
    run(
        QStringLiteral("getLONGSMSINFO error"), response,
        [&] { return newRequest(BcsCommand::getLONGSMSINFO, PrefixSize, 0, account, password); },
        LongSmsInfoResponseSize, GatewayWire::decodeLongSmsInfo);
}

void TBCS_API::GetClientNewVersInfo(const QString &account, const QString &password, const QString &clientVersion,
                                    TClientNewVersInfoResponse &response)
{
    auto build = [&] {
        QByteArray request =
            newRequest(BcsCommand::GetClientNewVersInfo, ClientNewVersInfoRequestSize, 0, account, password);
        GatewayWire::putText(request, ClientVersionOffset, ClientVersionWidth, clientVersion);
        return request;
    };
    run(QStringLiteral("GetClientNewVersInfo error"), response, build, ClientNewVersInfoResponseSize,
        GatewayWire::decodeClientNewVersInfo);
}

void TBCS_API::submit(quint32 command, int fixedSize, int contentWidth, bool scheduled, const QString &failureText,
                      const QString &account, const QString &password, const QString &numberList, int numberCount,
                      const QString &scheduleTime, const QString &content, quint8 sendFlag, TSendSmsResponse &response)
{
    const std::lock_guard<std::recursive_mutex> turn(m_turn);
    response = TSendSmsResponse{};
    bool writing = false;
    try {
        const QByteArray numbers = TextCodec::toGbk(numberList);
        // A longer list would have to be cut, sending a list that no longer
        // matches its count; refuse it before anything goes out.
        if (numbers.size() > MaxNumberListBytes)
            failStep(QStringLiteral("number list too long"));
        QByteArray request = newRequest(command, fixedSize, int(numbers.size()), account, password);
        request[SendFlagOffset] = char(sendFlag);
        GatewayWire::putText(request, ContentOffset, contentWidth, content);
        if (scheduled)
            GatewayWire::putText(request, ContentOffset + contentWidth, ScheduleTimeWidth, scheduleTime);
        GatewayWire::putInt32(request, fixedSize - 4, numberCount);
        TSendSmsResponse decoded;
        if (!GatewayWire::decodeSubmit(exchange(request, numbers, SubmitResponseSize, &writing), decoded))
            failStep(QStringLiteral("bad response size"));
        response = decoded;
    } catch (...) {
        abandonConnection();
        response = TSendSmsResponse{};
        throw EBCS_Error(failureText, writing);
    }
}

void TBCS_API::SendSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                       const QString &content, quint8 sendFlag, TSendSmsResponse &response)
{
    submit(BcsCommand::SendSms, SendSmsFixedSize, ShortContentWidth, false, QStringLiteral("SendSms error"), account,
           password, numberList, numberCount, QString(), content, sendFlag, response);
}

void TBCS_API::SendLongSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                           const QString &content, quint8 sendFlag, TSendSmsResponse &response)
{
    submit(BcsCommand::SendLongSms, SendLongSmsFixedSize, LongContentWidth, false, QStringLiteral("SendLongSms error"),
           account, password, numberList, numberCount, QString(), content, sendFlag, response);
}

void TBCS_API::SendTimeSms(const QString &account, const QString &password, const QString &numberList, int numberCount,
                           const QString &scheduleTime, const QString &content, quint8 sendFlag,
                           TSendSmsResponse &response)
{
    submit(BcsCommand::SendTimeSms, SendTimeSmsFixedSize, ShortContentWidth, true, QStringLiteral("SendTimeSms error"),
           account, password, numberList, numberCount, scheduleTime, content, sendFlag, response);
}

void TBCS_API::SendTimeLongSms(const QString &account, const QString &password, const QString &numberList,
                               int numberCount, const QString &scheduleTime, const QString &content, quint8 sendFlag,
                               TSendSmsResponse &response)
{
    submit(BcsCommand::SendTimeLongSms, SendTimeLongSmsFixedSize, LongContentWidth, true,
           QStringLiteral("SendTimeLongSms error"), account, password, numberList, numberCount, scheduleTime, content,
           sendFlag, response);
}

bool TBCS_API::ReceiveSms(const QString &account, const QString &password, QStringList &contents,
                          QStringList &sendTimes, QStringList &senders)
{
    contents.clear();
    sendTimes.clear();
    senders.clear();
    return ReceiveSms(account, password, [&](const TReceivedSms &message, const TReceiveSmsHead &) {
        contents.append(message.Content);
        sendTimes.append(message.SendTime);
        senders.append(message.MobilePhone);
    });
}

bool TBCS_API::ReceiveSms(const QString &account, const QString &password, const ReceivedSmsHandler &onRecord)
{
    const std::lock_guard<std::recursive_mutex> turn(m_turn);
    try {
        const QByteArray request = newRequest(BcsCommand::ReceiveSms, PrefixSize, 0, account, password);
        Connect();
        const QDeadlineTimer whole(ReceiveTimeoutMs);
        writeAll(request);
        TReceiveSmsHead head;
        if (!GatewayWire::decodeReceiveHead(readExactly(ReceiveHeadSize, whole), head))
            failStep(QStringLiteral("bad head size"));
        // The count is the peer's word: it sizes nothing, and no more records
        // than the bound are read, each handed on before the next is read.
        const qint32 count = std::min(head.MessageCount, MaxReceiveRecords);
        for (qint32 i = 0; i < count; ++i) {
            TReceivedSms message;
            if (!GatewayWire::decodeReceivedSms(readExactly(MessageRecordSize, whole), message))
                failStep(QStringLiteral("bad record size"));
            onRecord(message, head);
        }
        if (head.MessageCount > count)
            failStep(QStringLiteral("too many records"));
        Disconnect();
        return head.EndFlag == 0;
    } catch (...) {
        abandonConnection();
        throw EBCS_Error(QStringLiteral("ReceiveSms error"));
    }
}
