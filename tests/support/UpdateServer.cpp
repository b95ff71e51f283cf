#include "support/UpdateServer.h"

#include "TestConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

UpdateServer::UpdateServer() = default;

UpdateServer::~UpdateServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool UpdateServer::start()
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(MOYUN_TEST_DATA_DIR "/app/update_server.py"), m_root.path()});
    if (!m_process.waitForStarted(10000))
        return false;
    QByteArray said;
    while (!said.contains('\n') && m_process.waitForReadyRead(10000))
        said += m_process.readAllStandardOutput();
    if (!said.startsWith("listening "))
        return false;
    m_port = quint16(said.mid(10).trimmed().toUInt());
    return m_port != 0;
}

QString UpdateServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
}

bool UpdateServer::put(const QString &name, const QByteArray &content)
{
    const QString file = folder() + name;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
}

QStringList UpdateServer::requests() const
{
    QFile log(folder() + QStringLiteral("requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TestPublisher::TestPublisher()
{
    if (sodium_init() < 0)
        return;
    m_public.resize(crypto_sign_PUBLICKEYBYTES);
    m_secret.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(m_public.data()),
                        reinterpret_cast<unsigned char *>(m_secret.data()));
}

QByteArray TestPublisher::sign(const QByteArray &content) const
{
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(content.constData()),
                         static_cast<unsigned long long>(content.size()),
                         reinterpret_cast<const unsigned char *>(m_secret.constData()));
    return signature;
}

QByteArray ManifestSection(const QString &section, const QString &name, const QString &date, const QString &url,
                           const QString &remark)
{
    QString text = QLatin1Char('[') + section + QStringLiteral("]\r\nName=") + name + QStringLiteral("\r\n");
    if (!date.isNull())
        text += QStringLiteral("Date=") + date + QStringLiteral("\r\n");
    text += QStringLiteral("Size=1KB\r\nRemark=") + remark + QStringLiteral("\r\nURL=") + url + QStringLiteral("\r\n");
    return text.toUtf8();
}
