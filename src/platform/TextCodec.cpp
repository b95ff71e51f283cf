#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace TextCodec {

QByteArray toGbk(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) // without ICU the name is unknown; keep the text readable
        return text.toUtf8();
    QByteArray bytes = encoder.encode(text);
    return bytes;
}

QString fromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return QString::fromUtf8(bytes);
    return decoder.decode(bytes);
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes); // decoding is lazy until converted
    Q_UNUSED(text);
    return !decoder.hasError();
}

namespace {

// Chinese text in UTF-8 is made of three-byte sequences. GBK bytes that pass
// as UTF-8 mostly pair up into two-byte ones instead (一 is D2 BB, 知 D6 AA):
// without a longer sequence, such bytes are taken for the GBK the program
// writes.
bool hasLongUtf8Sequence(const QByteArray &bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0xE0)
            return true;
    return false;
}

bool hasTwoByteUtf8Sequence(const QByteArray &bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0xC0 && static_cast<unsigned char>(byte) < 0xE0)
            return true;
    return false;
}

} // namespace

namespace {

bool readsAsUtf8(const QByteArray &bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ||
           (isValidUtf8(bytes) && (hasLongUtf8Sequence(bytes) || !hasTwoByteUtf8Sequence(bytes)));
}

bool isAscii(const QByteArray &bytes)
{
    for (const char byte : bytes)
        if (static_cast<unsigned char>(byte) >= 0x80)
            return false;
    return true;
}

} // namespace

QString decodeUtf8OrGbk(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (readsAsUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromGbk(bytes);
}

bool isUtf8Text(const QByteArray &bytes)
{
    return readsAsUtf8(bytes) && !isAscii(bytes);
}

QByteArray cutGbk(const QByteArray &gbk, int width)
{
    if (width <= 0)
        return {};
    if (gbk.size() <= width)
        return gbk;
    int end = 0;
    while (end < gbk.size()) {
        const auto lead = static_cast<unsigned char>(gbk.at(end));
        const int length = (lead >= 0x81 && lead <= 0xFE && end + 1 < gbk.size()) ? 2 : 1;
        if (end + length > width)
            break;
        end += length;
    }
    return gbk.left(end);
}

QStringList charactersGbkLacks(const QString &text)
{
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!encoder.isValid())
        return {};
    // Every character GBK lacks becomes one "?": as many as the text has
    // itself means there is none.
    const QByteArray whole = encoder.encode(text);
    if (whole.count('?') == text.count(QLatin1Char('?')))
        return {};
    QStringList lacking;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        at += length;
        if (character.at(0).unicode() < 0x80 || lacking.contains(character))
            continue;
        const QByteArray bytes = encoder.encode(character);
        if (bytes == "?")
            lacking << character;
    }
    return lacking;
}

int gbkLength(const QString &text)
{
    return int(toGbk(text).size());
}

} // namespace TextCodec
