#include "SimState.h"

#include "gateway/BalancePoints.h"
#include "gateway/GatewayRecords.h"
#include "gateway/GatewayWire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cstdio>

using namespace BcsLayout;

namespace {

constexpr qint32 kOk = 0;
constexpr qint32 kMalformed = 101;
constexpr qint32 kBadLogin = 102;
constexpr qint32 kNoBalance = 103;
constexpr qint32 kCountMismatch = 105;
constexpr qint32 kAccountState = 110;
constexpr qint64 kPointsPerPage = 10;

QByteArray answerRecord(quint32 commandId, quint32 sequenceNo)
{
    const int size = SimWire::responseSize(commandId);
    QByteArray answer(size, '\0');
    GatewayWire::putUInt32(answer, 0, quint32(size));
    GatewayWire::putUInt32(answer, 4, commandId);
    GatewayWire::putUInt32(answer, 8, sequenceNo);
    return answer;
}

bool hasResult(quint32 commandId)
{
    return commandId != BcsCommand::ReceiveSms;
}

void setResult(QByteArray &answer, quint32 commandId, qint32 result)
{
    if (hasResult(commandId))
        GatewayWire::putInt32(answer, ResultOffset, result);
}

QString balanceTextOf(const SimAccount &account)
{
    if (!account.balanceText.isEmpty())
        return account.balanceText;
    const qint64 points = account.balancePoints;
    const qint64 whole = points / 100;
    const qint64 cents = qAbs(points % 100);
    const QString sign = (points < 0 && whole == 0) ? QStringLiteral("-") : QString();
    return sign + QString::number(whole) + QLatin1Char('.') + QStringLiteral("%1").arg(cents, 2, 10, QLatin1Char('0'));
}

SimFaults combine(const SimFaults &global, const SimFaults &own)
{
    SimFaults f;
    f.refuseConnections = global.refuseConnections;
    f.closeWithoutAnswer = global.closeWithoutAnswer || own.closeWithoutAnswer;
    f.silent = global.silent || own.silent;
    f.answerDelayMs = qMax(global.answerDelayMs, own.answerDelayMs);
    f.pieceSize = own.pieceSize > 0 ? own.pieceSize : global.pieceSize;
    f.pieceDelayMs = own.pieceSize > 0 ? own.pieceDelayMs : global.pieceDelayMs;
    f.garbage = global.garbage || own.garbage;
    f.forceResult = own.forceResult ? own.forceResult : global.forceResult;
    f.rawAnswer = own.rawAnswer ? own.rawAnswer : global.rawAnswer;
    return f;
}

QString faultText(const SimFaults &f)
{
    QStringList parts;
    if (f.closeWithoutAnswer)
        parts << QStringLiteral("close");
    if (f.silent)
        parts << QStringLiteral("silent");
    if (f.answerDelayMs > 0)
        parts << QStringLiteral("delay %1 ms").arg(f.answerDelayMs);
    if (f.pieceSize > 0)
        parts << QStringLiteral("pieces of %1").arg(f.pieceSize);
    if (f.garbage)
        parts << QStringLiteral("garbage");
    if (f.forceResult)
        parts << QStringLiteral("result %1").arg(*f.forceResult);
    if (f.rawAnswer)
        parts << QStringLiteral("raw answer of %1 bytes").arg(f.rawAnswer->size());
    return parts.join(QStringLiteral(", "));
}

// Password digests are as good as the password to whoever reads a file, so
// the journal shows their bytes as '*'.
void maskField(QByteArray &bytes, int offset, int width)
{
    for (int i = offset; i < offset + width && i < bytes.size(); ++i)
        bytes[i] = '*';
}

QJsonObject fieldsOf(const SimWire::Request &request)
{
    QJsonObject fields;
    switch (request.commandId) {
    case BcsCommand::Login:
        fields[QStringLiteral("clientCode")] = request.clientCode;
        break;
    case BcsCommand::ChangePassword: // the new digest stays out of the journal, as the old one does
        break;
    case BcsCommand::GetClientNewVersInfo:
        fields[QStringLiteral("clientVersion")] = request.clientVersion;
        break;
    default:
        break;
    }
    if (SimWire::isSubmit(request.commandId)) {
        fields[QStringLiteral("sendFlag")] = int(request.sendFlag);
        fields[QStringLiteral("content")] = request.content;
        if (SimWire::isScheduledSubmit(request.commandId))
            fields[QStringLiteral("scheduleTime")] = request.scheduleTime;
        fields[QStringLiteral("numberCount")] = request.numberCount;
        fields[QStringLiteral("numbers")] = QJsonArray::fromStringList(request.numbers);
    }
    return fields;
}

} // namespace

QByteArray JournalBytes(const QByteArray &raw, quint32 commandId)
{
    QByteArray shown = raw;
    maskField(shown, BcsLayout::DigestOffset, BcsLayout::DigestWidth);
    if (commandId == BcsCommand::ChangePassword)
        maskField(shown, BcsLayout::NewDigestOffset, BcsLayout::DigestWidth);
    return shown;
}

bool SimFaults::any() const
{
    return refuseConnections || closeWithoutAnswer || silent || answerDelayMs > 0 || pieceSize > 0 || garbage ||
           forceResult.has_value() || rawAnswer.has_value();
}

QJsonObject SimJournalEntry::toJson() const
{
    QJsonObject o;
    o[QStringLiteral("time")] = at.toString(Qt::ISODateWithMs);
    o[QStringLiteral("peer")] = QString(peerAddress + QLatin1Char(':') + QString::number(peerPort));
    o[QStringLiteral("command")] = command;
    o[QStringLiteral("commandId")] = qint64(commandId);
    o[QStringLiteral("account")] = account;
    o[QStringLiteral("digestMatches")] = digestMatches;
    o[QStringLiteral("result")] = result;
    if (!fault.isEmpty())
        o[QStringLiteral("fault")] = fault;
    if (!error.isEmpty())
        o[QStringLiteral("error")] = error;
    o[QStringLiteral("fields")] = fields;
    o[QStringLiteral("raw")] = QString::fromLatin1(JournalBytes(raw, commandId).toHex());
    return o;
}

void SimState::appendJournal(const SimJournalEntry &entry)
{
    journal.append(entry);
    if (journalFile) {
        journalFile->write(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact) + '\n');
        journalFile->flush();
    }
    journalGrew.wakeAll();
}

void SimState::journalIncomplete(const QByteArray &raw, const QString &peerAddress, quint16 peerPort)
{
    QMutexLocker lock(&mutex);
    SimJournalEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.peerAddress = peerAddress;
    entry.peerPort = peerPort;
    entry.commandId = raw.size() >= 8 ? GatewayWire::getUInt32(raw, 4) : 0;
    entry.command = QStringLiteral("Incomplete");
    entry.error = QStringLiteral("connection ended after %1 bytes").arg(raw.size());
    entry.raw = raw;
    appendJournal(entry);
}

SimState::Answer SimState::handle(const SimWire::RequestReader &reader, const QString &peerAddress, quint16 peerPort)
{
    QMutexLocker lock(&mutex);
    SimJournalEntry entry;
    entry.at = QDateTime::currentDateTime();
    entry.peerAddress = peerAddress;
    entry.peerPort = peerPort;
    entry.raw = reader.raw();
    entry.commandId = reader.commandId();
    entry.command = SimWire::commandName(reader.commandId());

    Answer answer;
    answer.faults = combine(faults, SimFaults{});
    const quint32 sequenceNo = GatewayWire::getUInt32(reader.raw(), 8);
    answer.bytes = answerRecord(reader.commandId(), sequenceNo);

    SimWire::Request request;
    QString error = reader.error();
    if (reader.state() != SimWire::RequestReader::State::Complete ||
        !SimWire::decodeRequest(reader.raw(), request, &error)) {
        // A malformed record is refused; garbage-length answers are not
        // needed to show that, so the answer has the command's own size.
        entry.error = error;
        setResult(answer.bytes, reader.commandId(), kMalformed);
        entry.result = hasResult(reader.commandId()) ? kMalformed : -1;
    } else {
        entry.account = request.account;
        entry.fields = fieldsOf(request);
        auto found = accounts.find(request.account);
        entry.digestMatches = found != accounts.end() && found->passwordDigest == request.digest;
        if (found != accounts.end() &&
            (found->faults.commands.isEmpty() || found->faults.commands.contains(entry.command)))
            answer.faults = combine(faults, found->faults);
        qint32 result = kOk;
        if (answer.faults.closeWithoutAnswer || answer.faults.silent)
            result = -1; // nothing is done for a request that gets no answer
        else if (answer.faults.forceResult || answer.faults.rawAnswer)
            result = answer.faults.forceResult.value_or(-1); // nothing is charged or changed either
        else if (!entry.digestMatches)
            result = kBadLogin;
        else
            result = apply(request, *found, answer.bytes);
        if (result >= 0)
            setResult(answer.bytes, request.commandId, result);
        entry.result = hasResult(request.commandId) && result >= 0 ? result : -1;
    }

    if (answer.faults.closeWithoutAnswer || answer.faults.silent) {
        answer.bytes.clear();
        entry.result = -1;
    } else if (answer.faults.rawAnswer) {
        answer.bytes = *answer.faults.rawAnswer;
        entry.result = -1;
        if (answer.bytes.isEmpty()) // nothing to send is the same as closing
            answer.faults.closeWithoutAnswer = true;
    } else if (answer.faults.garbage) {
        for (char &byte : answer.bytes)
            byte = char(QRandomGenerator::global()->bounded(256));
        entry.result = -1;
    }
    entry.fault = faultText(answer.faults);
    appendJournal(entry);
    return answer;
}

qint32 SimState::apply(const SimWire::Request &request, SimAccount &account, QByteArray &answer)
{
    if (request.commandId == BcsCommand::Login) {
        answer[16] = char(account.state);
        return kOk;
    }
    if (account.state != 2)
        return kAccountState;

    switch (request.commandId) {
    case BcsCommand::QueryBalance:
        GatewayWire::putText(answer, 16, BalanceTextWidth, balanceTextOf(account));
        return kOk;
    case BcsCommand::ChangePassword:
        account.passwordDigest = request.newDigest;
        account.password.clear();
        return kOk;
    case BcsCommand::GetSMSFeeInfo:
        GatewayWire::putText(answer, 16, FeeTextWidth, account.fee);
        GatewayWire::putInt32(answer, 22, account.feeReserved);
        GatewayWire::putInt32(answer, 26, account.pageChars);
        return kOk;
    case BcsCommand::GetTagentInfo:
        GatewayWire::putText(answer, 16, AgentInfoWidth, account.agent);
        return kOk;
    case BcsCommand::getLONGSMSINFO:
        GatewayWire::putInt32(answer, 16, account.longMaxChars);
        GatewayWire::putInt32(answer, 20, account.longFeeChars);
        return kOk;
    case BcsCommand::GetClientNewVersInfo:
        answer[16] = char(account.versionState);
        GatewayWire::putText(answer, 17, UpdateUrlWidth, account.updateUrl);
        return kOk;
    case BcsCommand::ReceiveSms: {
        const int batch = int(qMin<qsizetype>(qMax(1, account.inboxBatch), account.inbox.size()));
        answer.resize(ReceiveHeadSize + qsizetype(batch) * MessageRecordSize, '\0');
        GatewayWire::putUInt32(answer, 0, quint32(answer.size()));
        GatewayWire::putInt32(answer, 12, batch);
        answer[16] = char(batch > 0 ? 1 : 0); // an answer that ends the fetch carries no records
        for (int i = 0; i < batch; ++i) {
            const SimInboxMessage message = account.inbox.takeFirst();
            const int at = ReceiveHeadSize + i * MessageRecordSize;
            GatewayWire::putText(answer, at, MessageContentWidth, message.content);
            GatewayWire::putText(answer, at + MessageSendTimeOffset, MessageSendTimeWidth, message.sendTime);
            GatewayWire::putText(answer, at + MessagePhoneOffset, MessagePhoneWidth, message.from);
        }
        return kOk;
    }
    default:
        break;
    }

    // Submits: one page to every number, charged per page and number.
    if (request.numberCount != request.numbers.size())
        return kCountMismatch;
    int pages = 1;
    if (SimWire::isLongSubmit(request.commandId) && account.longFeeChars > 0)
        pages = int(qMax<qsizetype>(1, (request.content.size() + account.longFeeChars - 1) / account.longFeeChars));
    const qint64 cost = kPointsPerPage * pages * request.numbers.size();
    if (account.balancePoints < cost)
        return kNoBalance;
    account.balancePoints -= cost;
    SimSubmission submission;
    submission.account = account.name;
    submission.command = SimWire::commandName(request.commandId);
    submission.content = request.content;
    submission.scheduleTime = request.scheduleTime;
    submission.numbers = request.numbers;
    submission.pages = pages;
    submission.cost = cost;
    submission.receivedAt = QDateTime::currentDateTime();
    submissions.append(submission);
    return kOk;
}

namespace {

bool readFaults(const QJsonObject &o, SimFaults *faults, QString *error)
{
    SimFaults f;
    f.refuseConnections = o.value(QStringLiteral("refuseConnections")).toBool();
    f.closeWithoutAnswer = o.value(QStringLiteral("closeWithoutAnswer")).toBool();
    f.silent = o.value(QStringLiteral("silent")).toBool();
    f.answerDelayMs = o.value(QStringLiteral("answerDelayMs")).toInt();
    f.pieceSize = o.value(QStringLiteral("pieceSize")).toInt();
    f.pieceDelayMs = o.value(QStringLiteral("pieceDelayMs")).toInt(20);
    f.garbage = o.value(QStringLiteral("garbage")).toBool();
    if (o.contains(QStringLiteral("result")))
        f.forceResult = o.value(QStringLiteral("result")).toInt();
    for (const QJsonValue &command : o.value(QStringLiteral("commands")).toArray())
        f.commands.append(command.toString());
    if (f.answerDelayMs < 0 || f.pieceSize < 0 || f.pieceDelayMs < 0) {
        *error = QStringLiteral("fault times and sizes must not be negative");
        return false;
    }
    *faults = f;
    return true;
}

} // namespace

bool parseSimJson(const QByteArray &json, QList<SimAccount> *accounts, std::optional<SimFaults> *faults, QString *error)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("the file holds no JSON object");
        return false;
    }
    const QJsonObject root = document.object();
    if (root.contains(QStringLiteral("faults"))) {
        SimFaults global;
        if (!readFaults(root.value(QStringLiteral("faults")).toObject(), &global, error))
            return false;
        *faults = global;
    }
    const QJsonArray list = root.value(QStringLiteral("accounts")).toArray();
    for (const QJsonValue &value : list) {
        const QJsonObject o = value.toObject();
        SimAccount a;
        a.name = o.value(QStringLiteral("name")).toString();
        if (a.name.isEmpty()) {
            *error = QStringLiteral("an account without a name");
            return false;
        }
        a.password = o.value(QStringLiteral("password")).toString();
        const QString digest = o.value(QStringLiteral("passwordDigest")).toString();
        if (!digest.isEmpty()) {
            a.passwordDigest = digest.toLatin1().toUpper().left(32);
            a.passwordDigest.append(DigestWidth - a.passwordDigest.size(), '\0');
        }
        a.state = quint8(o.value(QStringLiteral("state")).toInt(2));
        if (o.contains(QStringLiteral("balance"))) {
            const QJsonValue balance = o.value(QStringLiteral("balance"));
            const auto points = BalancePointsFromText(balance.isString() ? balance.toString()
                                                                         : QString::number(balance.toDouble(), 'f', 2));
            if (!points) {
                *error = QStringLiteral("account %1: balance is no amount with at most two decimals").arg(a.name);
                return false;
            }
            a.balancePoints = *points;
        }
        a.balanceText = o.value(QStringLiteral("balanceText")).toString();
        a.agent = o.value(QStringLiteral("agent")).toString();
        a.fee = o.value(QStringLiteral("fee")).toString(a.fee);
        a.feeReserved = o.value(QStringLiteral("feeReserved")).toInt(a.feeReserved);
        a.pageChars = o.value(QStringLiteral("pageChars")).toInt(a.pageChars);
        a.longMaxChars = o.value(QStringLiteral("longMaxChars")).toInt(a.longMaxChars);
        a.longFeeChars = o.value(QStringLiteral("longFeeChars")).toInt(a.longFeeChars);
        a.versionState = quint8(o.value(QStringLiteral("versionState")).toInt(a.versionState));
        a.updateUrl = o.value(QStringLiteral("updateUrl")).toString();
        a.inboxBatch = o.value(QStringLiteral("inboxBatch")).toInt(a.inboxBatch);
        const QJsonArray inbox = o.value(QStringLiteral("inbox")).toArray();
        for (const QJsonValue &m : inbox) {
            const QJsonObject mo = m.toObject();
            a.inbox.append({mo.value(QStringLiteral("content")).toString(),
                            mo.value(QStringLiteral("sendTime")).toString(),
                            mo.value(QStringLiteral("from")).toString()});
        }
        if (o.contains(QStringLiteral("faults")) &&
            !readFaults(o.value(QStringLiteral("faults")).toObject(), &a.faults, error))
            return false;
        accounts->append(a);
    }
    return true;
}
