#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures of downloaded programs and libraries: the
// publisher signs each file, and the signature (64 bytes, raw or as 128
// hexadecimal digits) lies at the file's address followed by ".sig".

constexpr int kPublisherKeyBytes = 32;
constexpr int kSignatureBytes = 64;
// The largest signature file read: raw or hex, with a line end.
constexpr qint64 kMaxSignatureFileBytes = 256;

// The publisher key from its hexadecimal form (64 digits); empty when the
// text is no key.
QByteArray PublisherKeyFromHex(const QString &hex);
// The key of this build (empty when the build has none).
QByteArray BuildPublisherKey();

// A signature file's content as the 64 signature bytes; empty when it is
// neither form.
QByteArray SignatureFromFileContent(const QByteArray &content);

// True when the signature of the file's whole content verifies against the
// key; otherwise false with the reason in *error.
bool VerifyFileSignature(const QString &file, const QByteArray &signature, const QByteArray &publicKey, QString *error);
