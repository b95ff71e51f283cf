#include "sending/Inbox.h"
#include "sending/OptOut.h"

#include "sending/PendingWrites.h"

#include "sending/Mailboxes.h"

#include "gateway/BCS_API.h"
#include "platform/db/Database.h"

#include <QDebug>

#include <condition_variable>
#include <mutex>

namespace {

// Waits without an event loop: for moyun-cli and the tests.
class BlockingWaiter : public ExchangeWaiter
{
public:
    void wake() override
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
        }
        m_changed.notify_all();
    }
    void waitUntil(const std::function<bool()> &finished) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, finished);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// Hands the records of one answer from the exchange's worker thread to the
// thread that keeps them, as each is read.
class RecordHandOver
{
public:
    explicit RecordHandOver(ExchangeWaiter &waiter) : m_waiter(waiter) {}

    // Worker side.
    void put(const TReceivedSms &message)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_records.append(message);
        }
        m_waiter.wake();
    }
    void close()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }

    // Keeping side: waits for records or the end of the exchange; returns
    // the records read since the last call, and whether the exchange is over.
    QList<TReceivedSms> take(bool *over)
    {
        m_waiter.waitUntil([this] {
            const std::lock_guard<std::mutex> lock(m_mutex);
            return m_closed || !m_records.isEmpty();
        });
        const std::lock_guard<std::mutex> lock(m_mutex);
        *over = m_closed;
        return std::exchange(m_records, {});
    }

private:
    ExchangeWaiter &m_waiter;
    std::mutex m_mutex;
    QList<TReceivedSms> m_records;
    bool m_closed = false;
};

// A reply that opts out (or in) changes the opt-out list in the same
// transaction; a failure there never costs the message its place in the inbox.
void NoteReply(Database &db, const TReceivedSms &message)
{
    try {
        ApplyReply(db, message.MobilePhone, message.Content, message.SendTime);
    } catch (const DbError &e) {
        if (e.isBusy())
            throw; // the whole transaction again
        qWarning() << "a reply was not applied to the opt-out list:" << e.message();
    }
}

// Files the messages in one transaction, waiting for a busy database;
// returns how many were stored, or -1 (nothing stored) when the database
// stayed busy or refused the transaction.
int fileInInbox(Database &db, const QList<TReceivedSms> &messages, ExchangeWaiter *waiter, QString *error)
{
    int stored = 0;
    const bool written = WriteWhenFree(
        db,
        [&] {
            stored = 0;
            Statement insert =
                db.prepare(QStringLiteral("INSERT INTO MYN_InBox(MobilePhone,SmsContent,SendTime) VALUES(?,?,?)"));
            for (const TReceivedSms &message : messages) {
                insert.bind(1, message.MobilePhone).bind(2, message.Content).bind(3, message.SendTime);
                try {
                    insert.exec();
                    ++stored;
                    NoteReply(db, message);
                } catch (const DbError &e) {
                    if (e.isBusy())
                        throw; // the whole transaction again
                    qWarning() << "a received message was not stored:" << e.message();
                }
                insert.reset();
            }
        },
        error,
        [waiter] {
            if (waiter)
                waiter->pump();
        });
    if (!written) {
        qWarning() << "storing received messages failed:" << *error;
        return -1;
    }
    return stored;
}

// The gateway hands each message out once: what the database cannot take
// goes to the journal. Returns how many were kept.
int keepInJournal(const QList<TReceivedSms> &messages, QString *error)
{
    int kept = 0;
    for (const TReceivedSms &message : messages) {
        QString journalError;
        if (KeepPending(ReceivedMessage{message.MobilePhone, message.Content, message.SendTime}, &journalError))
            ++kept;
        else
            *error += QStringLiteral("; ") + journalError;
    }
    return kept;
}

} // namespace

ReceiveResult FetchMessages(TBCS_API &api, const QString &account, const QString &password,
                            const ReceivedMessagesKeeper &keep, ExchangeWaiter *waiter)
{
    BlockingWaiter blocking;
    ExchangeWaiter &wait = waiter ? *waiter : blocking;
    ReceiveResult result;
    while (result.rounds < kMaxReceiveRounds) {
        RecordHandOver handOver(wait);
        bool done = false;
        ExchangeThread exchange(&wait);
        exchange.start([&] {
            try {
                done = api.ReceiveSms(account, password, [&](const TReceivedSms &message, const TReceiveSmsHead &head) {
                    if (head.EndFlag != 0)
                        handOver.put(message);
                });
            } catch (const EBCS_Error &e) {
                result.failed = true;
                result.error = e.Message();
            }
            handOver.close();
        });
        for (bool over = false; !over;) {
            const QList<TReceivedSms> messages = handOver.take(&over);
            if (!messages.isEmpty())
                result.stored += keep(messages);
        }
        exchange.wait();
        ++result.rounds;
        if (result.failed || done)
            return result;
    }
    result.more = true;
    return result;
}

ReceiveResult ReceiveIntoInbox(Database &db, TBCS_API &api, const QString &account, const QString &password,
                               ExchangeWaiter *waiter)
{
    const BoxClaim claim = BoxClaim::take(db.fileName(), boxBit(Box::In), QStringLiteral("接收短信"));
    if (!claim.held()) {
        ReceiveResult refused;
        refused.busy = claim.refusal();
        return refused;
    }
    QString error;
    int kept = 0;
    ReceiveResult result = FetchMessages(
        api, account, password,
        [&](const QList<TReceivedSms> &messages) {
            // Once the database stayed busy, the rest of the fetch goes
            // straight to the journal instead of waiting again.
            const int stored = error.isEmpty() ? fileInInbox(db, messages, waiter, &error) : -1;
            if (stored >= 0)
                return stored;
            kept += keepInJournal(messages, &error);
            return 0;
        },
        waiter);
    result.writeError = error;
    result.kept = kept;
    return result;
}

QString ReceiveStatusText(const ReceiveResult &result)
{
    if (result.failed)
        return QStringLiteral("接收短信失败（") + result.error + QStringLiteral("），本次已接收短信") +
               QString::number(result.stored) + QStringLiteral("条。");
    QString text = QStringLiteral("共接收短信") + QString::number(result.stored) + QStringLiteral("条！");
    if (result.more)
        text += QStringLiteral("还有短信等待接收，请再次接收短信。");
    return text;
}
