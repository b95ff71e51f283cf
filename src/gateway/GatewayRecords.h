#pragma once

#include <QString>
#include <QtGlobal>

// Command numbers, record sizes and the decoded response records of the
// gateway protocol. Every record is 12 bytes of header (TotalLength,
// CommandID, SequenceNo, big-endian) followed by the fields below; the
// records here hold the fields behind the header in host order.
namespace BcsCommand {
constexpr quint32 Login = 1;
constexpr quint32 QueryBalance = 3;
constexpr quint32 ChangePassword = 4;
constexpr quint32 GetSMSFeeInfo = 5;
constexpr quint32 GetTagentInfo = 6;
constexpr quint32 SendSms = 7;
constexpr quint32 SendTimeSms = 8;
constexpr quint32 ReceiveSms = 16;
constexpr quint32 GetClientNewVersInfo = 17;
constexpr quint32 getLONGSMSINFO = 18;
constexpr quint32 SendLongSms = 19;
constexpr quint32 SendTimeLongSms = 20;
} // namespace BcsCommand

namespace BcsLayout {
constexpr int HeadSize = 12;
constexpr int AccountOffset = 12;
constexpr int AccountWidth = 21;
constexpr int DigestOffset = 33;
constexpr int DigestWidth = 36;
constexpr int PrefixSize = 69; // header + account + digest: the whole request of the plain queries
constexpr int ResultOffset = 12;

constexpr int LoginRequestSize = 79;
constexpr int ClientCodeOffset = 69;
constexpr int ClientCodeWidth = 10;
constexpr int LoginResponseSize = 18;

constexpr int QueryBalanceResponseSize = 27;
constexpr int BalanceTextWidth = 11;

constexpr int ChangePasswordRequestSize = 105;
constexpr int NewDigestOffset = 69;
constexpr int ChangePasswordResponseSize = 16;

constexpr int SMSFeeInfoResponseSize = 30;
constexpr int FeeTextWidth = 6;

constexpr int TagentInfoResponseSize = 136;
constexpr int AgentInfoWidth = 120;

constexpr int ClientNewVersInfoRequestSize = 94;
constexpr int ClientVersionOffset = 69;
constexpr int ClientVersionWidth = 25;
constexpr int ClientNewVersInfoResponseSize = 177;
constexpr int UpdateUrlWidth = 160;

constexpr int LongSmsInfoResponseSize = 24;

// Submit requests: SendFlag at 69, then Content, [ScheduleTime], NumberCount.
constexpr int SendFlagOffset = 69;
constexpr int ContentOffset = 70;
constexpr int ShortContentWidth = 140;
constexpr int LongContentWidth = 1000;
constexpr int ScheduleTimeWidth = 14;
constexpr int SendSmsFixedSize = 214;
constexpr int SendTimeSmsFixedSize = 228;
constexpr int SendLongSmsFixedSize = 1074;
constexpr int SendTimeLongSmsFixedSize = 1088;
constexpr int MaxNumberListBytes = 12999;
constexpr int SubmitResponseSize = 16;

// ReceiveSms: a 17-byte head (header, MessageCount, EndFlag), then records.
constexpr int ReceiveHeadSize = 17;
constexpr int MessageRecordSize = 175;
constexpr int MessageContentWidth = 140;
constexpr int MessageSendTimeOffset = 140;
constexpr int MessageSendTimeWidth = 14;
constexpr int MessagePhoneOffset = 154;
constexpr int MessagePhoneWidth = 21;
} // namespace BcsLayout

// Result is 1 (communication failure) until a response has been read.
struct TLoginResponse {
    qint32 Result = 1;
    quint8 AccountState = 0; // 1 not activated, 2 normal, 3 disabled, 4 illegal
    quint8 Reserved = 0;
};

struct TQueryBalanceResponse {
    qint32 Result = 1;
    QString BalanceText;
};

struct TChangePasswordResponse {
    qint32 Result = 1;
};

struct TSMSFeeInfoResponse {
    qint32 Result = 1;
    QString FeeText;
    qint32 Reserved = 0;
    qint32 MobilePageChars = 0;
};

struct TTagentInfoResponse {
    qint32 Result = 1;
    QString AgentInfo;
};

struct TLongSmsInfoResponse {
    qint32 Result = 1;
    qint32 LongSmsMaxChars = 0;
    qint32 LongSmsFeeChars = 0;
};

struct TClientNewVersInfoResponse {
    qint32 Result = 1;
    quint8 VersionState = 0; // 1 latest, 2 automatic upgrade, 3 manual upgrade, 4 unknown version
    QString UpdateUrl;
};

// The answer to SendSms, SendLongSms, SendTimeSms and SendTimeLongSms.
struct TSendSmsResponse {
    qint32 Result = 1;
};

// The head of a ReceiveSms answer and one message record behind it.
struct TReceiveSmsHead {
    qint32 MessageCount = 0; // 0 when the gateway sent a value that is not positive
    quint8 EndFlag = 0;      // 0: nothing more to fetch
};

struct TReceivedSms {
    QString Content;
    QString SendTime;
    QString MobilePhone;
};
