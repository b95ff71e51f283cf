#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The gateway simulator: speaks the gateway's binary protocol on 127.0.0.1,
// with accounts, charging, an inbox, a journal of every request and faults on
// demand. It serves from its own thread, so a blocking client in the same
// process (a test) can talk to it. Every method is safe to call from any
// thread other than the simulator's own.

// Misbehaviour on demand, globally or for one account (an account's faults
// apply once its request has been read; both sets are combined).
struct SimFaults {
    bool refuseConnections = false;      // global only: nothing listens on the port
    bool closeWithoutAnswer = false;     // read the request, then close
    bool silent = false;                 // read the request, never answer, keep the connection open
    int answerDelayMs = 0;               // wait this long before answering
    int pieceSize = 0;                   // answer in pieces of this many bytes (0: in one write)
    int pieceDelayMs = 20;               // pause between two pieces
    bool garbage = false;                // answer random bytes of the answer's length
    std::optional<int> forceResult;      // answer this Result instead (nothing is charged or changed)
    std::optional<QByteArray> rawAnswer; // answer exactly these bytes (nothing is charged or changed)
    QStringList commands;                // an account's faults: only for these commands ("SendSms", ...); empty: all

    bool any() const;
};

struct SimInboxMessage {
    QString content;
    QString sendTime; // delivered as it is, e.g. "20250301120000"
    QString from;
};

struct SimAccount {
    QString name;
    QString password;          // the digest below is computed from it when empty
    QByteArray passwordDigest; // the 36 bytes a request must carry
    quint8 state = 2; // 1 not activated, 2 normal, 3 disabled, 4 illegal; other than 2: requests but Login get 110
    qint64 balancePoints = 100000; // hundredths; 10 points a page and number
    QString balanceText;           // when not empty, QueryBalance answers this text instead of the balance
    QString agent;
    QString fee = QStringLiteral("0.10");
    qint32 feeReserved = 0;
    qint32 pageChars = 70;
    qint32 longMaxChars = 500;
    qint32 longFeeChars = 67;
    quint8 versionState = 1; // 1 latest, 2 automatic upgrade, 3 manual upgrade, 4 unknown
    QString updateUrl;
    QList<SimInboxMessage> inbox;
    int inboxBatch = 10; // messages per ReceiveSms answer
    SimFaults faults;
};

// One accepted submit; scheduled ones carry their schedule time.
struct SimSubmission {
    QString account;
    QString command;
    QString content;
    QString scheduleTime;
    QStringList numbers;
    int pages = 1;
    qint64 cost = 0;
    QDateTime receivedAt;
};

// One line of the journal: every request (and every connection that sent
// bytes that never made a request).
struct SimJournalEntry {
    QDateTime at;
    QString peerAddress;
    quint16 peerPort = 0;
    quint32 commandId = 0;
    QString command; // "Login", ..., "Unknown", "Incomplete"
    QString account;
    bool digestMatches = false;
    int result = -1;    // the Result answered, -1 for none (ReceiveSms, a fault that gave no answer)
    QString fault;      // the fault applied, if any
    QString error;      // why a request was malformed
    QJsonObject fields; // the decoded fields of the request's body
    QByteArray raw;     // the bytes received

    QJsonObject toJson() const; // as the journal file shows it: password digests masked
};

// The request bytes as the journal file shows them: the password digests
// (and a new password's digest) replaced by '*'.
QByteArray JournalBytes(const QByteArray &raw, quint32 commandId);

class SimServer;
struct SimState;

class GatewaySimulator
{
public:
    GatewaySimulator();
    ~GatewaySimulator();
    GatewaySimulator(const GatewaySimulator &) = delete;
    GatewaySimulator &operator=(const GatewaySimulator &) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port).
    bool start(quint16 port = 0, QString *error = nullptr);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    static QString host() { return QStringLiteral("127.0.0.1"); }

    // Accounts and global faults from a JSON file (format in --help of the
    // program, and in demo-accounts.json); adds to what is there.
    bool loadFile(const QString &path, QString *error = nullptr);
    bool loadJson(const QByteArray &json, QString *error = nullptr);

    void addAccount(const SimAccount &account); // replaces an account of the same name
    std::optional<SimAccount> account(const QString &name) const;
    void setBalancePoints(const QString &name, qint64 points);
    void setAccountFaults(const QString &name, const SimFaults &faults);
    void addInboxMessage(const QString &name, const SimInboxMessage &message);

    void setFaults(const SimFaults &faults);
    SimFaults faults() const;

    QList<SimSubmission> submissions(const QString &name = QString()) const;

    QList<SimJournalEntry> journal() const;
    int journalSize() const;
    void clearJournal();
    // Waits until the journal holds at least count entries.
    bool waitForJournal(int count, int timeoutMs) const;
    // A connection whose request is not complete after this long without a
    // byte is closed (default 15 000 ms).
    void setRequestIdleMs(int ms);

    // Also appends every entry as one JSON line to this file ("-": stdout).
    bool setJournalFile(const QString &path, QString *error = nullptr);

private:
    std::unique_ptr<SimState> m_state;
    class QThread *m_thread = nullptr;
    SimServer *m_server = nullptr;
};
