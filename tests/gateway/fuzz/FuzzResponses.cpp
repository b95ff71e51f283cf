// Every response decoder of the gateway client, and the balance conversion,
// on arbitrary bytes: at the size the fuzzer gives and at each decoder's own.

#include "gateway/BalancePoints.h"
#include "gateway/GatewayWire.h"

#include <cstddef>
#include <cstdint>

namespace {

template<typename Record>
void decodeAtEverySize(const QByteArray &bytes, int size, bool (*decode)(const QByteArray &, Record &))
{
    Record record;
    decode(bytes, record);
    QByteArray exact = bytes.left(size);
    exact.resize(size, '\0');
    decode(exact, record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    using namespace BcsLayout;
    decodeAtEverySize(bytes, LoginResponseSize, GatewayWire::decodeLogin);
    decodeAtEverySize(bytes, QueryBalanceResponseSize, GatewayWire::decodeQueryBalance);
    decodeAtEverySize(bytes, ChangePasswordResponseSize, GatewayWire::decodeChangePassword);
    decodeAtEverySize(bytes, SMSFeeInfoResponseSize, GatewayWire::decodeSMSFeeInfo);
    decodeAtEverySize(bytes, TagentInfoResponseSize, GatewayWire::decodeTagentInfo);
    decodeAtEverySize(bytes, LongSmsInfoResponseSize, GatewayWire::decodeLongSmsInfo);
    decodeAtEverySize(bytes, ClientNewVersInfoResponseSize, GatewayWire::decodeClientNewVersInfo);
    decodeAtEverySize(bytes, SubmitResponseSize, GatewayWire::decodeSubmit);
    decodeAtEverySize(bytes, ReceiveHeadSize, GatewayWire::decodeReceiveHead);
    decodeAtEverySize(bytes, MessageRecordSize, GatewayWire::decodeReceivedSms);

    TQueryBalanceResponse balance;
    QByteArray exact = bytes.left(QueryBalanceResponseSize);
    exact.resize(QueryBalanceResponseSize, '\0');
    if (GatewayWire::decodeQueryBalance(exact, balance))
        BalancePointsFromText(balance.BalanceText);
    BalancePointsFromText(QString::fromLatin1(bytes.left(64)));
    return 0;
}
