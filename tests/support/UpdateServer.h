#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The updater tests' HTTP server (tests/data/app/update_server.py) on
// 127.0.0.1, serving the files of its own folder; /drop/NAME and /stall/NAME
// send half of NAME and then close or go silent.
class UpdateServer
{
public:
    UpdateServer();
    ~UpdateServer();

    bool start();                           // false when the server did not come up
    QString url(const QString &path) const; // "http://127.0.0.1:PORT/" + path
    // Writes a served file (made with its folders).
    bool put(const QString &name, const QByteArray &content);
    QString folder() const { return m_root.path() + QLatin1Char('/'); }
    QStringList requests() const; // every path asked for, in order

private:
    QTemporaryDir m_root;
    QProcess m_process;
    quint16 m_port = 0;
};

// A publisher key pair made for one test run, signing what the server serves.
class TestPublisher
{
public:
    TestPublisher();
    QByteArray publicKey() const { return m_public; }
    QString publicKeyHex() const { return QString::fromLatin1(m_public.toHex()); }
    QByteArray sign(const QByteArray &content) const; // the 64 signature bytes

private:
    QByteArray m_public;
    QByteArray m_secret;
};

// A manifest section as the update server writes it.
QByteArray ManifestSection(const QString &section, const QString &name, const QString &date, const QString &url,
                           const QString &remark = QString());
