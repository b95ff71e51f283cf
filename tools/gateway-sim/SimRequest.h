#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The simulator's side of the wire: framing of incoming requests and their
// decoding. Nothing here trusts the peer: a request's TotalLength is checked
// against its command's limits before a byte of the body is buffered.
namespace SimWire {

// Largest request of the protocol: SendTimeLongSms with a full number list.
constexpr int kMaxRequestSize = 1088 + 12999;

// Fixed request size of a command and the room for a variable text behind
// it; false for a command the gateway does not know.
bool requestShape(quint32 commandId, int *fixedSize, int *maxVariable);
// Bytes of the answer to a command; 16 for an unknown command.
int responseSize(quint32 commandId);
QString commandName(quint32 commandId);

// Collects the bytes of one request as they arrive.
class RequestReader
{
public:
    enum class State { NeedMore, Complete, Malformed };

    // Takes what belongs to the current request from bytes; returns how many
    // bytes it used. Once Complete or Malformed it takes no more.
    qsizetype feed(const char *bytes, qsizetype size);
    State state() const { return m_state; }
    const QByteArray &raw() const { return m_raw; }
    quint32 commandId() const { return m_commandId; }
    QString error() const { return m_error; }

private:
    State m_state = State::NeedMore;
    QByteArray m_raw;
    quint32 m_commandId = 0;
    qsizetype m_expected = 12;
    QString m_error;
};

struct Request {
    quint32 totalLength = 0;
    quint32 commandId = 0;
    quint32 sequenceNo = 0;
    QString account;
    QByteArray digest;     // the 36 bytes as received
    QByteArray newDigest;  // ChangePassword
    QString clientCode;    // Login
    QString clientVersion; // GetClientNewVersInfo
    // Submits.
    quint8 sendFlag = 0;
    QString content;
    QString scheduleTime;
    qint32 numberCount = 0;
    QString numberList;
    QStringList numbers;
};

// Decodes a complete request. On a malformed one returns false with a reason.
bool decodeRequest(const QByteArray &raw, Request &request, QString *error);

// Splits a number list at commas; an entry in double quotes may hold commas,
// and a doubled quote inside it stands for one. An empty list has no entries.
QStringList splitNumberList(const QString &list);

bool isSubmit(quint32 commandId);
bool isLongSubmit(quint32 commandId);
bool isScheduledSubmit(quint32 commandId);

} // namespace SimWire
