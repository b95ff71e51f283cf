#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// A real SOCKS5 server (Debian's microsocks) on a free loopback port. Its
// outgoing connections leave from 127.0.0.2, so a gateway that sees a peer
// of 127.0.0.2 knows the connection came through the proxy.
class Microsocks
{
public:
    static constexpr const char *OutgoingAddress = "127.0.0.2";

    ~Microsocks() { stop(); }

    bool start(const QStringList &extra = {})
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("microsocks"));
        if (program.isEmpty())
            return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost))
                return false;
            m_port = probe.serverPort();
            probe.close();
            m_process.start(program, QStringList{QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-b"),
                                                 QString::fromLatin1(OutgoingAddress)} +
                                         extra);
            if (!m_process.waitForStarted(5000))
                return false;
            for (int i = 0; i < 100 && m_process.state() == QProcess::Running; ++i) {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                if (socket.waitForConnected(200))
                    return true;
                QThread::msleep(20);
            }
            stop(); // the port was taken in between: try another
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(3000))
                m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    quint16 port() const { return m_port; }

private:
    QProcess m_process;
    quint16 m_port = 0;
};
