#include "SimRequest.h"

#include "gateway/GatewayRecords.h"
#include "gateway/GatewayWire.h"

#include <QDateTime>

#include <cstring>

using namespace BcsLayout;

namespace SimWire {

bool requestShape(quint32 commandId, int *fixedSize, int *maxVariable)
{
    int fixed = 0;
    int variable = 0;
    switch (commandId) {
    case BcsCommand::Login:
        fixed = LoginRequestSize;
        break;
    case BcsCommand::ChangePassword:
        fixed = ChangePasswordRequestSize;
        break;
    case BcsCommand::GetClientNewVersInfo:
        fixed = ClientNewVersInfoRequestSize;
        break;
    case BcsCommand::QueryBalance:
    case BcsCommand::GetSMSFeeInfo:
    case BcsCommand::GetTagentInfo:
    case BcsCommand::ReceiveSms:
    case BcsCommand::getLONGSMSINFO:
        fixed = PrefixSize;
        break;
    case BcsCommand::SendSms:
        fixed = SendSmsFixedSize;
        variable = MaxNumberListBytes;
        break;
    case BcsCommand::SendTimeSms:
        fixed = SendTimeSmsFixedSize;
        variable = MaxNumberListBytes;
        break;
    case BcsCommand::SendLongSms:
        fixed = SendLongSmsFixedSize;
        variable = MaxNumberListBytes;
        break;
    case BcsCommand::SendTimeLongSms:
        fixed = SendTimeLongSmsFixedSize;
        variable = MaxNumberListBytes;
        break;
    default:
        return false;
    }
    *fixedSize = fixed;
    *maxVariable = variable;
    return true;
}

int responseSize(quint32 commandId)
{
    switch (commandId) {
    case BcsCommand::Login:
        return LoginResponseSize;
    case BcsCommand::QueryBalance:
        return QueryBalanceResponseSize;
    case BcsCommand::GetSMSFeeInfo:
        return SMSFeeInfoResponseSize;
    case BcsCommand::GetTagentInfo:
        return TagentInfoResponseSize;
    case BcsCommand::ReceiveSms:
        return ReceiveHeadSize;
    case BcsCommand::GetClientNewVersInfo:
        return ClientNewVersInfoResponseSize;
    case BcsCommand::getLONGSMSINFO:
        return LongSmsInfoResponseSize;
    default:
        return SubmitResponseSize;
    }
}

QString commandName(quint32 commandId)
{
    switch (commandId) {
    case BcsCommand::Login:
        return QStringLiteral("Login");
    case BcsCommand::QueryBalance:
        return QStringLiteral("QueryBalance");
    case BcsCommand::ChangePassword:
        return QStringLiteral("ChangePassword");
    case BcsCommand::GetSMSFeeInfo:
        return QStringLiteral("GetSMSFeeInfo");
    case BcsCommand::GetTagentInfo:
        return QStringLiteral("GetTagentInfo");
    case BcsCommand::SendSms:
        return QStringLiteral("SendSms");
    case BcsCommand::SendTimeSms:
        return QStringLiteral("SendTimeSms");
    case BcsCommand::ReceiveSms:
        return QStringLiteral("ReceiveSms");
    case BcsCommand::GetClientNewVersInfo:
        return QStringLiteral("GetClientNewVersInfo");
    case BcsCommand::getLONGSMSINFO:
        return QStringLiteral("getLONGSMSINFO");
    case BcsCommand::SendLongSms:
        return QStringLiteral("SendLongSms");
    case BcsCommand::SendTimeLongSms:
        return QStringLiteral("SendTimeLongSms");
    default:
        return QStringLiteral("Unknown");
    }
}

bool isSubmit(quint32 commandId)
{
    return commandId == BcsCommand::SendSms || commandId == BcsCommand::SendTimeSms ||
           commandId == BcsCommand::SendLongSms || commandId == BcsCommand::SendTimeLongSms;
}

bool isLongSubmit(quint32 commandId)
{
    return commandId == BcsCommand::SendLongSms || commandId == BcsCommand::SendTimeLongSms;
}

bool isScheduledSubmit(quint32 commandId)
{
    return commandId == BcsCommand::SendTimeSms || commandId == BcsCommand::SendTimeLongSms;
}

qsizetype RequestReader::feed(const char *bytes, qsizetype size)
{
    qsizetype used = 0;
    while (m_state == State::NeedMore && used < size) {
        const qsizetype take = qMin(size - used, m_expected - m_raw.size());
        m_raw.append(bytes + used, take);
        used += take;
        if (m_raw.size() < m_expected)
            break;
        if (m_expected == HeadSize) {
            // The header is here: decide how long the whole request may be.
            const quint32 total = GatewayWire::getUInt32(m_raw, 0);
            m_commandId = GatewayWire::getUInt32(m_raw, 4);
            int fixed = 0;
            int variable = 0;
            if (!requestShape(m_commandId, &fixed, &variable)) {
                m_state = State::Malformed;
                m_error = QStringLiteral("unknown command %1").arg(m_commandId);
            } else if (total < quint32(fixed) || total > quint32(fixed + variable)) {
                m_state = State::Malformed;
                m_error = QStringLiteral("TotalLength %1 does not fit the command").arg(total);
            } else {
                m_expected = qsizetype(total);
            }
        }
        if (m_state == State::NeedMore && m_raw.size() == m_expected)
            m_state = State::Complete;
    }
    return used;
}

bool decodeRequest(const QByteArray &raw, Request &request, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (raw.size() < HeadSize)
        return fail(QStringLiteral("shorter than a header"));
    request = Request{};
    request.totalLength = GatewayWire::getUInt32(raw, 0);
    request.commandId = GatewayWire::getUInt32(raw, 4);
    request.sequenceNo = GatewayWire::getUInt32(raw, 8);
    int fixed = 0;
    int variable = 0;
    if (!requestShape(request.commandId, &fixed, &variable))
        return fail(QStringLiteral("unknown command %1").arg(request.commandId));
    if (request.totalLength != quint32(raw.size()) || raw.size() < fixed || raw.size() > fixed + variable)
        return fail(QStringLiteral("TotalLength %1 does not match %2 bytes").arg(request.totalLength).arg(raw.size()));

    request.account = GatewayWire::getText(raw, AccountOffset, AccountWidth);
    request.digest = raw.mid(DigestOffset, DigestWidth);
    switch (request.commandId) {
    case BcsCommand::Login:
        request.clientCode = QString::fromLatin1(GatewayWire::getBytes(raw, ClientCodeOffset, ClientCodeWidth));
        break;
    case BcsCommand::ChangePassword:
        request.newDigest = raw.mid(NewDigestOffset, DigestWidth);
        break;
    case BcsCommand::GetClientNewVersInfo:
        request.clientVersion = GatewayWire::getText(raw, ClientVersionOffset, ClientVersionWidth);
        break;
    default:
        break;
    }
    if (isSubmit(request.commandId)) {
        const int contentWidth = isLongSubmit(request.commandId) ? LongContentWidth : ShortContentWidth;
        request.sendFlag = quint8(raw.at(SendFlagOffset));
        request.content = GatewayWire::getText(raw, ContentOffset, contentWidth);
        if (isScheduledSubmit(request.commandId)) {
            const QByteArray time = raw.mid(ContentOffset + contentWidth, ScheduleTimeWidth);
            request.scheduleTime = QString::fromLatin1(GatewayWire::getBytes(time, 0, ScheduleTimeWidth));
            const QDateTime at = QDateTime::fromString(request.scheduleTime, QStringLiteral("yyyyMMddHHmmss"));
            if (request.scheduleTime.size() != ScheduleTimeWidth || !at.isValid())
                return fail(QStringLiteral("schedule time %1 is not yyyymmddhhnnss").arg(request.scheduleTime));
        }
        request.numberCount = GatewayWire::getInt32(raw, fixed - 4);
        const QByteArray list = raw.mid(fixed);
        if (list.contains('\0'))
            return fail(QStringLiteral("number list holds a zero byte"));
        request.numberList = GatewayWire::getText(list, 0, int(list.size()));
        request.numbers = splitNumberList(request.numberList);
    }
    return true;
}

QStringList splitNumberList(const QString &list)
{
    QStringList entries;
    if (list.isEmpty())
        return entries;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < list.size() && list.at(i + 1) == QLatin1Char('"')) {
                    current += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            entries.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    entries.append(current);
    return entries;
}

} // namespace SimWire
