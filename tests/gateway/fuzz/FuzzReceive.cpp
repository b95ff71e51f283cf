// The client's reading of a ReceiveSms answer, end to end: a head and as
// many records as the head claims, from arbitrary bytes, over a real socket
// pair. A count the bytes do not hold must end in a failure, never in an
// allocation sized by the peer or a hang.

#include "gateway/BCS_API.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener in a thread of its own that answers every connection with the
// bytes given for the current input, then closes.
class Answerer : public QThread
{
public:
    explicit Answerer(int fd) : m_fd(fd) {}

    void setAnswer(const QByteArray &answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

protected:
    void run() override
    {
        for (;;) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                return;
            QByteArray answer;
            {
                QMutexLocker lock(&m_mutex);
                answer = m_answer;
                answer.detach();
            }
            char request[69];
            size_t got = 0;
            while (got < sizeof request) {
                const ssize_t n = ::read(client, request + got, sizeof request - got);
                if (n <= 0)
                    break;
                got += size_t(n);
            }
            size_t sent = 0;
            while (sent < size_t(answer.size())) {
                const ssize_t n = ::send(client, answer.constData() + sent, size_t(answer.size()) - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
            ::close(client);
        }
    }

private:
    int m_fd;
    QMutex m_mutex;
    QByteArray m_answer;
};

struct Setup {
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    FixedClock clock{QDateTime(QDate(2025, 3, 3), QTime(9, 5, 7))};
    std::unique_ptr<TBCS_API> api;
    int listener = -1;
    quint16 port = 0;

    Setup()
    {
        app = std::make_unique<QCoreApplication>(argc, argv);
        api = std::make_unique<TBCS_API>(nullptr, &clock);
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
        port = ntohs(address.sin_port);
        api->Host = QStringLiteral("127.0.0.1");
        api->Port = port;
        api->ReadTimeoutMs = 2000;
        api->MaxReceiveRecords = 200; // reachable within the 64 KB an input holds
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Setup setup;
    static Answerer *answerer = [] {
        auto *a = new Answerer(setup.listener);
        return a;
    }();
    answerer->setAnswer(QByteArray(reinterpret_cast<const char *>(data), qsizetype(qMin<size_t>(size, 64 * 1024))));
    if (!answerer->isRunning())
        answerer->start();
    QStringList contents, times, senders;
    try {
        setup.api->ReceiveSms(QStringLiteral("a"), QStringLiteral("b"), contents, times, senders);
    } catch (const EBCS_Error &) {
    }
    if (contents.size() != times.size() || times.size() != senders.size())
        __builtin_trap();
    if (contents.size() > setup.api->MaxReceiveRecords) // the peer's count bounds nothing
        __builtin_trap();
    return 0;
}
