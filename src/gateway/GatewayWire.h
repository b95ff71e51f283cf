#pragma once

#include "gateway/GatewayRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The field conventions of the gateway's records: big-endian 32-bit integers,
// fixed-width GBK texts (zero-padded, no terminator when a text fills its
// field, read up to the first zero), and the password digest. The response
// decoders take exactly the record's bytes and are pure, so the fuzzers and
// the simulator's tests can drive them directly.
namespace GatewayWire {

void putUInt32(QByteArray &record, int offset, quint32 value);
void putInt32(QByteArray &record, int offset, qint32 value);
quint32 getUInt32(const QByteArray &record, int offset);
qint32 getInt32(const QByteArray &record, int offset);

// Writes the GBK form of text from offset, cut at width bytes without
// splitting a double-byte character; the rest of the field is left as it is
// (zero in a zeroed record).
void putText(QByteArray &record, int offset, int width, const QString &text);
void putBytes(QByteArray &record, int offset, int width, const QByteArray &bytes);
// The text of a field, up to its first zero byte or its end.
QString getText(const QByteArray &record, int offset, int width);
QByteArray getBytes(const QByteArray &record, int offset, int width);

// 32 upper-case hexadecimal digits of the MD5 of the password's GBK bytes,
// followed by four zero bytes: always 36 bytes.
QByteArray passwordDigest(const QString &password);

// SequenceNo for a local time: the number "mmddhhnnss"; 0 for an invalid time.
quint32 sequenceNumber(const QDateTime &at);

// Each decoder fills its record from exactly the response's bytes and returns
// false (leaving the record untouched) when bytes has another size.
bool decodeLogin(const QByteArray &bytes, TLoginResponse &response);
bool decodeQueryBalance(const QByteArray &bytes, TQueryBalanceResponse &response);
bool decodeChangePassword(const QByteArray &bytes, TChangePasswordResponse &response);
bool decodeSMSFeeInfo(const QByteArray &bytes, TSMSFeeInfoResponse &response);
bool decodeTagentInfo(const QByteArray &bytes, TTagentInfoResponse &response);
bool decodeLongSmsInfo(const QByteArray &bytes, TLongSmsInfoResponse &response);
bool decodeClientNewVersInfo(const QByteArray &bytes, TClientNewVersInfoResponse &response);
bool decodeSubmit(const QByteArray &bytes, TSendSmsResponse &response);
bool decodeReceiveHead(const QByteArray &bytes, TReceiveSmsHead &head);
bool decodeReceivedSms(const QByteArray &bytes, TReceivedSms &message);

} // namespace GatewayWire
