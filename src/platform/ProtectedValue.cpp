#include "platform/ProtectedValue.h"

#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sodium.h>

namespace {

bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

QByteArray createUserKeyFile(const QString &path)
{
    QByteArray secret(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    randombytes_buf(secret.data(), size_t(secret.size()));
    MakePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(secret.toHex());
    if (!file.commit())
        return {};
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return secret.toHex();
}

} // namespace

ProtectedValue ProtectedValue::forCurrentUser()
{
    QString machineId = QStringLiteral("/etc/machine-id");
    if (!QFileInfo::exists(machineId))
        machineId = QStringLiteral("/var/lib/dbus/machine-id");
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return ProtectedValue(machineId, config + QStringLiteral("/MoYun/user.key"));
}

ProtectedValue::ProtectedValue(const QString &machineIdFile, const QString &userKeyFile)
    : m_machineIdFile(machineIdFile), m_userKeyFile(userKeyFile)
{}

QByteArray ProtectedValue::key(bool createUserKey) const
{
    if (!sodiumReady())
        return {};
    QByteArray userKey = readSmallFile(m_userKeyFile);
    if (userKey.isEmpty() && createUserKey)
        userKey = createUserKeyFile(m_userKeyFile);
    if (userKey.isEmpty())
        return {};
    const QByteArray material = readSmallFile(m_machineIdFile) + '\n' + userKey;
    QByteArray derived(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char *>(derived.data()), size_t(derived.size()),
                       reinterpret_cast<const unsigned char *>(material.constData()), size_t(material.size()), nullptr,
                       0);
    return derived;
}

QString ProtectedValue::protect(const QString &secret, QString *error) const
{
    if (secret.isEmpty())
        return {};
    const QByteArray k = key(true);
    if (k.isEmpty()) {
        if (error)
            *error = QStringLiteral("no key to protect the value with: %1 cannot be written").arg(m_userKeyFile);
        return {};
    }
    const QByteArray plain = secret.toUtf8();
    QByteArray sealed(int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(plain.constData()), size_t(plain.size()), nonce,
                          reinterpret_cast<const unsigned char *>(k.constData()));
    return QString::fromLatin1(sealed.toHex().toUpper());
}

QString ProtectedValue::unprotect(const QString &stored) const
{
    const QByteArray hex = stored.trimmed().toLatin1();
    const QByteArray sealed = QByteArray::fromHex(hex);
    const int minimum = int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES);
    if (sealed.size() < minimum || sealed.toHex().toUpper() != hex.toUpper())
        return {};
    const QByteArray k = key(false);
    if (k.isEmpty())
        return {};
    QByteArray plain(sealed.size() - minimum, Qt::Uninitialized);
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char *>(k.constData())) != 0)
        return {};
    return QString::fromUtf8(plain);
}
