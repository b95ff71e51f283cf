#include "GatewaySimulator.h"

#include "SimState.h"

#include "gateway/GatewayWire.h"

#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

// One client connection, living in the simulator's thread.
class SimConnection : public QObject
{
public:
    SimConnection(QTcpSocket *socket, SimState &state, QObject *parent)
        : QObject(parent), m_socket(socket), m_state(state)
    {
        m_socket->setParent(this);
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Whatever a peer sends beyond this waits in the kernel, not in memory.
        m_socket->setReadBufferSize(16 * 1024);
        m_peerAddress = m_socket->peerAddress().toString();
        m_peerPort = m_socket->peerPort();
        m_idle.setSingleShot(true);
        {
            QMutexLocker lock(&state.mutex);
            m_idle.setInterval(state.requestIdleMs);
        }
        connect(&m_idle, &QTimer::timeout, this, [this] { finish(); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readRequest(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        m_idle.start();
        readRequest();
    }

private:
    void readRequest()
    {
        if (m_handled)
            return;
        // Bounded reads: never more than the request may still hold.
        char buffer[4096];
        while (m_socket->bytesAvailable() > 0 && m_reader.state() == SimWire::RequestReader::State::NeedMore) {
            const qint64 got = m_socket->read(buffer, sizeof buffer);
            if (got <= 0)
                break;
            const qsizetype used = m_reader.feed(buffer, got);
            Q_UNUSED(used); // bytes past one request are ignored: one request per connection
        }
        if (m_reader.state() == SimWire::RequestReader::State::NeedMore) {
            m_idle.start();
            return;
        }
        m_handled = true;
        m_idle.stop();
        m_answer = m_state.handle(m_reader, m_peerAddress, m_peerPort);
        if (m_answer.faults.silent)
            return; // hold the connection until the client gives up
        if (m_answer.bytes.isEmpty()) {
            m_socket->disconnectFromHost();
            return;
        }
        QTimer::singleShot(m_answer.faults.answerDelayMs, this, [this] { sendNext(); });
    }

    void sendNext()
    {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        const int piece = m_answer.faults.pieceSize > 0 ? m_answer.faults.pieceSize : int(m_answer.bytes.size());
        m_socket->write(m_answer.bytes.mid(m_sent, piece));
        m_socket->flush();
        m_sent += piece;
        if (m_sent < m_answer.bytes.size())
            QTimer::singleShot(m_answer.faults.pieceDelayMs, this, [this] { sendNext(); });
        else
            m_socket->disconnectFromHost();
    }

    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        if (!m_handled && !m_reader.raw().isEmpty())
            m_state.journalIncomplete(m_reader.raw(), m_peerAddress, m_peerPort);
        m_socket->abort();
        deleteLater();
    }

    QTcpSocket *m_socket;
    SimState &m_state;
    QString m_peerAddress;
    quint16 m_peerPort = 0;
    SimWire::RequestReader m_reader;
    SimState::Answer m_answer;
    qsizetype m_sent = 0;
    bool m_handled = false;
    bool m_finished = false;
    QTimer m_idle;
};

} // namespace

// The listening side, living in the simulator's thread.
class SimServer : public QObject
{
public:
    explicit SimServer(SimState &state) : m_state(state) {}

    bool listen(quint16 port, QString *error)
    {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                new SimConnection(socket, m_state, this);
        });
        if (!m_server->listen(QHostAddress::LocalHost, port)) {
            if (error)
                *error = m_server->errorString();
            return false;
        }
        m_port = m_server->serverPort();
        return true;
    }

    // Refusing connections means nothing listens: the client's connect fails
    // at once, as with a gateway that is down.
    void setRefusing(bool refuse)
    {
        if (!m_server)
            return;
        if (refuse && m_server->isListening())
            m_server->close();
        else if (!refuse && !m_server->isListening())
            m_server->listen(QHostAddress::LocalHost, m_port);
    }

    void shutdown()
    {
        const auto children = findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly);
        for (QObject *child : children)
            delete child;
        m_server = nullptr;
    }

    quint16 port() const { return m_port; }

private:
    SimState &m_state;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
};

GatewaySimulator::GatewaySimulator() : m_state(std::make_unique<SimState>()) {}

GatewaySimulator::~GatewaySimulator()
{
    stop();
}

bool GatewaySimulator::start(quint16 port, QString *error)
{
    if (m_thread)
        return true;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("gateway-sim"));
    m_server = new SimServer(*m_state);
    m_server->moveToThread(m_thread);
    m_thread->start();
    bool listening = false;
    QString why;
    const bool refuse = faults().refuseConnections;
    QMetaObject::invokeMethod(
        m_server,
        [&] {
            listening = m_server->listen(port, &why);
            if (listening && refuse)
                m_server->setRefusing(true);
        },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        if (error)
            *error = why;
        stop();
        return false;
    }
    return true;
}

void GatewaySimulator::stop()
{
    if (!m_thread)
        return;
    QMetaObject::invokeMethod(
        m_server, [this] { m_server->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_server;
    delete m_thread;
    m_server = nullptr;
    m_thread = nullptr;
}

bool GatewaySimulator::isRunning() const
{
    return m_thread != nullptr;
}

quint16 GatewaySimulator::port() const
{
    return m_server ? m_server->port() : 0;
}

bool GatewaySimulator::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    if (file.size() > 64 * 1024 * 1024) {
        if (error)
            *error = path + QStringLiteral(": file too large");
        return false;
    }
    QString why;
    if (!loadJson(file.readAll(), &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

bool GatewaySimulator::loadJson(const QByteArray &json, QString *error)
{
    QList<SimAccount> accounts;
    std::optional<SimFaults> global;
    QString why;
    if (!parseSimJson(json, &accounts, &global, &why)) {
        if (error)
            *error = why;
        return false;
    }
    for (const SimAccount &a : accounts)
        addAccount(a);
    if (global)
        setFaults(*global);
    return true;
}

void GatewaySimulator::addAccount(const SimAccount &account)
{
    SimAccount stored = account;
    if (stored.passwordDigest.isEmpty())
        stored.passwordDigest = GatewayWire::passwordDigest(stored.password);
    QMutexLocker lock(&m_state->mutex);
    m_state->accounts.insert(stored.name, stored);
}

std::optional<SimAccount> GatewaySimulator::account(const QString &name) const
{
    QMutexLocker lock(&m_state->mutex);
    const auto found = m_state->accounts.constFind(name);
    if (found == m_state->accounts.constEnd())
        return std::nullopt;
    return *found;
}

void GatewaySimulator::setBalancePoints(const QString &name, qint64 points)
{
    QMutexLocker lock(&m_state->mutex);
    const auto found = m_state->accounts.find(name);
    if (found != m_state->accounts.end())
        found->balancePoints = points;
}

void GatewaySimulator::setAccountFaults(const QString &name, const SimFaults &faults)
{
    QMutexLocker lock(&m_state->mutex);
    const auto found = m_state->accounts.find(name);
    if (found != m_state->accounts.end())
        found->faults = faults;
}

void GatewaySimulator::addInboxMessage(const QString &name, const SimInboxMessage &message)
{
    QMutexLocker lock(&m_state->mutex);
    const auto found = m_state->accounts.find(name);
    if (found != m_state->accounts.end())
        found->inbox.append(message);
}

void GatewaySimulator::setFaults(const SimFaults &faults)
{
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->faults = faults;
    }
    if (m_server) {
        const bool refuse = faults.refuseConnections;
        QMetaObject::invokeMethod(
            m_server, [this, refuse] { m_server->setRefusing(refuse); }, Qt::BlockingQueuedConnection);
    }
}

SimFaults GatewaySimulator::faults() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->faults;
}

QList<SimSubmission> GatewaySimulator::submissions(const QString &name) const
{
    QMutexLocker lock(&m_state->mutex);
    if (name.isEmpty())
        return m_state->submissions;
    QList<SimSubmission> mine;
    for (const SimSubmission &s : std::as_const(m_state->submissions))
        if (s.account == name)
            mine.append(s);
    return mine;
}

QList<SimJournalEntry> GatewaySimulator::journal() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->journal;
}

int GatewaySimulator::journalSize() const
{
    QMutexLocker lock(&m_state->mutex);
    return int(m_state->journal.size());
}

void GatewaySimulator::clearJournal()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->journal.clear();
}

bool GatewaySimulator::waitForJournal(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_state->mutex);
    while (m_state->journal.size() < count)
        if (!m_state->journalGrew.wait(&m_state->mutex, deadline))
            return m_state->journal.size() >= count;
    return true;
}

void GatewaySimulator::setRequestIdleMs(int ms)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->requestIdleMs = qMax(1, ms);
}

bool GatewaySimulator::setJournalFile(const QString &path, QString *error)
{
    auto file = std::make_unique<QFile>();
    bool opened = false;
    if (path == QLatin1String("-")) {
        opened = file->open(stdout, QIODevice::WriteOnly);
    } else {
        file->setFileName(path);
        opened = file->open(QIODevice::WriteOnly | QIODevice::Append);
    }
    if (!opened) {
        if (error)
            *error = path + QStringLiteral(": ") + file->errorString();
        return false;
    }
    QMutexLocker lock(&m_state->mutex);
    m_state->journalFile = std::move(file);
    return true;
}
