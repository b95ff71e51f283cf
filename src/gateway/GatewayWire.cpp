#include "gateway/GatewayWire.h"

#include "platform/TextCodec.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QtEndian>

#include <cstring>

namespace GatewayWire {

namespace {

bool fits(const QByteArray &record, int offset, int width)
{
    return offset >= 0 && width >= 0 && offset <= record.size() && width <= record.size() - offset;
}

} // namespace

void putUInt32(QByteArray &record, int offset, quint32 value)
{
    Q_ASSERT(fits(record, offset, 4));
    qToBigEndian(value, record.data() + offset);
}

void putInt32(QByteArray &record, int offset, qint32 value)
{
    putUInt32(record, offset, quint32(value));
}

quint32 getUInt32(const QByteArray &record, int offset)
{
    if (!fits(record, offset, 4))
        return 0;
    return qFromBigEndian<quint32>(record.constData() + offset);
}

qint32 getInt32(const QByteArray &record, int offset)
{
    return qint32(getUInt32(record, offset));
}

void putBytes(QByteArray &record, int offset, int width, const QByteArray &bytes)
{
    Q_ASSERT(fits(record, offset, width));
    const int length = int(qMin<qsizetype>(bytes.size(), width));
    if (length > 0)
        std::memcpy(record.data() + offset, bytes.constData(), size_t(length));
}

void putText(QByteArray &record, int offset, int width, const QString &text)
{
    putBytes(record, offset, width, TextCodec::cutGbk(TextCodec::toGbk(text), width));
}

QByteArray getBytes(const QByteArray &record, int offset, int width)
{
    if (!fits(record, offset, width))
        return {};
    const char *start = record.constData() + offset;
    const void *zero = std::memchr(start, 0, size_t(width));
    const int length = zero ? int(static_cast<const char *>(zero) - start) : width;
    return QByteArray(start, length);
}

QString getText(const QByteArray &record, int offset, int width)
{
    return TextCodec::fromGbk(getBytes(record, offset, width));
}

QByteArray passwordDigest(const QString &password)
{
    QByteArray digest = QCryptographicHash::hash(TextCodec::toGbk(password), QCryptographicHash::Md5).toHex().toUpper();
    digest.append(BcsLayout::DigestWidth - digest.size(), '\0');
    return digest;
}

quint32 sequenceNumber(const QDateTime &at)
{
    if (!at.isValid())
        return 0;
    const QDate date = at.date();
    const QTime time = at.time();
    return quint32(date.month()) * 100000000u + quint32(date.day()) * 1000000u + quint32(time.hour()) * 10000u +
           quint32(time.minute()) * 100u + quint32(time.second());
}

bool decodeLogin(const QByteArray &bytes, TLoginResponse &response)
{
    if (bytes.size() != BcsLayout::LoginResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.AccountState = quint8(bytes.at(16));
    response.Reserved = quint8(bytes.at(17));
    return true;
}

bool decodeQueryBalance(const QByteArray &bytes, TQueryBalanceResponse &response)
{
    if (bytes.size() != BcsLayout::QueryBalanceResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.BalanceText = getText(bytes, 16, BcsLayout::BalanceTextWidth);
    return true;
}

bool decodeChangePassword(const QByteArray &bytes, TChangePasswordResponse &response)
{
    if (bytes.size() != BcsLayout::ChangePasswordResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    return true;
}

bool decodeSMSFeeInfo(const QByteArray &bytes, TSMSFeeInfoResponse &response)
{
    if (bytes.size() != BcsLayout::SMSFeeInfoResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.FeeText = getText(bytes, 16, BcsLayout::FeeTextWidth);
    response.Reserved = getInt32(bytes, 22);
    response.MobilePageChars = getInt32(bytes, 26);
    return true;
}

bool decodeTagentInfo(const QByteArray &bytes, TTagentInfoResponse &response)
{
    if (bytes.size() != BcsLayout::TagentInfoResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.AgentInfo = getText(bytes, 16, BcsLayout::AgentInfoWidth);
    return true;
}

bool decodeLongSmsInfo(const QByteArray &bytes, TLongSmsInfoResponse &response)
{
    if (bytes.size() != BcsLayout::LongSmsInfoResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.LongSmsMaxChars = getInt32(bytes, 16);
    response.LongSmsFeeChars = getInt32(bytes, 20);
    return true;
}

bool decodeClientNewVersInfo(const QByteArray &bytes, TClientNewVersInfoResponse &response)
{
    if (bytes.size() != BcsLayout::ClientNewVersInfoResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    response.VersionState = quint8(bytes.at(16));
    response.UpdateUrl = getText(bytes, 17, BcsLayout::UpdateUrlWidth);
    return true;
}

bool decodeSubmit(const QByteArray &bytes, TSendSmsResponse &response)
{
    if (bytes.size() != BcsLayout::SubmitResponseSize)
        return false;
    response.Result = getInt32(bytes, BcsLayout::ResultOffset);
    return true;
}

bool decodeReceiveHead(const QByteArray &bytes, TReceiveSmsHead &head)
{
    if (bytes.size() != BcsLayout::ReceiveHeadSize)
        return false;
    head.MessageCount = qMax<qint32>(0, getInt32(bytes, 12));
    head.EndFlag = quint8(bytes.at(16));
    return true;
}

bool decodeReceivedSms(const QByteArray &bytes, TReceivedSms &message)
{
    if (bytes.size() != BcsLayout::MessageRecordSize)
        return false;
    message.Content = getText(bytes, 0, BcsLayout::MessageContentWidth);
    message.SendTime = getText(bytes, BcsLayout::MessageSendTimeOffset, BcsLayout::MessageSendTimeWidth);
    message.MobilePhone = getText(bytes, BcsLayout::MessagePhoneOffset, BcsLayout::MessagePhoneWidth);
    return true;
}

} // namespace GatewayWire
