#include "app/UpdateSignature.h"

#include "BuildSettings.h"

#include <QFile>
#include <QRegularExpression>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray fromHex(QByteArray text, int bytes)
{
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]*$"));
    text = text.trimmed();
    if (text.size() != 2 * bytes || !hexDigits.match(QString::fromLatin1(text)).hasMatch())
        return {};
    return QByteArray::fromHex(text);
}

} // namespace

QByteArray PublisherKeyFromHex(const QString &hex)
{
    return fromHex(hex.toLatin1(), kPublisherKeyBytes);
}

QByteArray BuildPublisherKey()
{
    return PublisherKeyFromHex(QString::fromLatin1(BuildSettings::PublisherKey));
}

QByteArray SignatureFromFileContent(const QByteArray &content)
{
    if (content.size() == kSignatureBytes)
        return content;
    return fromHex(content, kSignatureBytes);
}

bool VerifyFileSignature(const QString &file, const QByteArray &signature, const QByteArray &publicKey, QString *error)
{
    auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (publicKey.size() != kPublisherKeyBytes)
        return fail(QStringLiteral("本程序没有配置发布者公钥，不能验证签名"));
    if (signature.size() != kSignatureBytes)
        return fail(QStringLiteral("签名文件无效"));
    if (!sodiumReady())
        return fail(QStringLiteral("签名验证组件不能初始化"));
    QFile content(file);
    if (!content.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("不能读取 %1").arg(file));
    const qint64 size = content.size();
    // An empty file cannot be mapped; it is checked from an empty buffer.
    const uchar *bytes = size > 0 ? content.map(0, size) : reinterpret_cast<const uchar *>("");
    if (!bytes)
        return fail(QStringLiteral("不能读取 %1").arg(file));
    const bool valid = crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                                   bytes, static_cast<unsigned long long>(size),
                                                   reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
    return valid || fail(QStringLiteral("签名验证失败"));
}
