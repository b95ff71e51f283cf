#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Conversions between the program's texts and the GBK bytes of its files and
// of the gateway's wire format. A character GBK cannot hold becomes '?'.
namespace TextCodec {

QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// Files written by hand may be UTF-8; everything the program writes is GBK.
// Valid UTF-8 is read as UTF-8 when it has a BOM or a sequence of three or
// more bytes (as Chinese text has); valid UTF-8 whose only non-ASCII
// characters are two-byte ones is taken for GBK.
bool isValidUtf8(const QByteArray &bytes);
QString decodeUtf8OrGbk(const QByteArray &bytes);
// True when decodeUtf8OrGbk reads the bytes as UTF-8 and they hold more than
// ASCII: a file someone saved as UTF-8 (with a BOM, or Chinese text in it).
bool isUtf8Text(const QByteArray &bytes);

// The longest prefix of GBK bytes that fits in width bytes without splitting
// a double-byte character.
QByteArray cutGbk(const QByteArray &gbk, int width);

// The characters of a text GBK cannot hold (each would arrive as "?": emoji,
// some rare names), each once, in the order they first appear.
QStringList charactersGbkLacks(const QString &text);

// Length of a text in GBK bytes (a Chinese character counts two).
int gbkLength(const QString &text);

} // namespace TextCodec
