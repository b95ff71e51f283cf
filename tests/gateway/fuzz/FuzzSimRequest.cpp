// The simulator's request handling on arbitrary bytes: framing in pieces of
// varying size, decoding, and the whole answer to one account.

#include "SimState.h"

#include "gateway/GatewayWire.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static SimState *state = [] {
        auto *s = new SimState;
        SimAccount account;
        account.name = QStringLiteral("alice");
        account.passwordDigest = GatewayWire::passwordDigest(QStringLiteral("abc"));
        account.inbox.append({QStringLiteral("hello"), QStringLiteral("20250301"), QStringLiteral("1")});
        s->accounts.insert(account.name, account);
        return s;
    }();
    if (size == 0)
        return 0;
    // The first byte picks the piece size, the rest is the stream.
    const qsizetype piece = qsizetype(data[0] % 64) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);

    SimWire::RequestReader reader;
    qsizetype at = 0;
    while (at < length && reader.state() == SimWire::RequestReader::State::NeedMore)
        at += reader.feed(bytes + at, qMin(piece, length - at));
    if (reader.raw().size() > SimWire::kMaxRequestSize)
        __builtin_trap();
    if (reader.state() == SimWire::RequestReader::State::NeedMore)
        return 0;

    SimWire::Request request;
    QString error;
    SimWire::decodeRequest(reader.raw(), request, &error);
    SimWire::splitNumberList(QString::fromLatin1(reader.raw().mid(12)));

    // Keep the account able to pay and its inbox filled, and the journal small.
    {
        QMutexLocker lock(&state->mutex);
        auto &account = state->accounts[QStringLiteral("alice")];
        account.balancePoints = 1000000;
        if (account.inbox.isEmpty())
            account.inbox.append({QStringLiteral("again"), QStringLiteral("20250302"), QStringLiteral("2")});
        state->journal.clear();
        state->submissions.clear();
    }
    const SimState::Answer answer = state->handle(reader, QStringLiteral("127.0.0.1"), 1);
    if (answer.bytes.size() > 17 + 175 * 100)
        __builtin_trap();
    return 0;
}
