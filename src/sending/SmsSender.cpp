#include "sending/SmsSender.h"

#include "sending/Mailboxes.h"
#include "sending/RecipientList.h"

#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QUuid>

SmsSender::SmsSender(Database &db, TBCS_API &api) : m_db(db), m_api(api) {}

const Clock &SmsSender::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

QString SmsSender::newSign()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

SendResult SmsSender::send(const RecipientList &mobiles, const RecipientList &phones, const MessageOptions &options,
                           const AccountLimits &current, const ForbiddenWords &words, const GoOnline &goOnline)
{
    SendResult result;
    const ListCounts counts{mobiles.size(), mobiles.tickedCount(), phones.size(), phones.tickedCount()};
    result.numbers = counts.mobileTicked + counts.phsTicked;

    result.refusal = CheckBeforeOnline(counts, options, current, words, clock().now());
    if (!result.refusal.passed())
        return result;

    SendAccount account;
    account.limits = current;
    if (!goOnline || !goOnline(account)) {
        result.refusal = {SendCheck::Offline, QString(), 0};
        return result;
    }
    result.refusal = CheckBalance(counts, options, account.limits);
    if (!result.refusal.passed())
        return result;

    if (sendList(SendProgress::Mobiles, mobiles, MobilePages(options, account.limits.mobilePageChars), options, account,
                 result))
        sendList(SendProgress::Phones, phones, PhsPages(options), options, account, result);
    // A cancelled send reports what it reached, not numbers never submitted.
    if (result.cancelled)
        result.numbers = result.reached;
    return result;
}

bool SmsSender::sendList(SendProgress::List which, const RecipientList &list, const QStringList &pages,
                         const MessageOptions &options, const SendAccount &account, SendResult &result)
{
    if (list.isEmpty())
        return true;
    const QString sendTime = options.scheduled ? BoxScheduleTime(options.scheduleAt) : QString();
    SendProgress progress;
    progress.list = which;
    progress.total = list.size();
    auto report = [&](int position) {
        progress.position = position;
        progress.sent = result.sent;
        progress.failed = result.failed;
        return !m_progress || m_progress(progress);
    };
    if (!report(0)) {
        result.cancelled = true;
        return false;
    }

    // The batches are planned up front, so the lists may change while the
    // window handles events during the send without touching what is sent.
    const std::vector<Batch> batches = PlanBatches(list);
    ExchangeThread exchanges(m_waiter);
    InFlight inFlight;
    auto finishList = [&] {
        if (inFlight.active) {
            finishExchange(exchanges, inFlight, &result);
            moveAnswered(inFlight);
            inFlight = {};
        }
    };
    for (const Batch &batch : batches) {
        for (const QString &page : pages) {
            const QString sign = newSign();
            fileBatch(batch.numbers, sign, page, sendTime, &exchanges, &inFlight, &result);
            inFlight = {sign, int(batch.numbers.size()), true, 1};
            startExchange(exchanges, inFlight, batch.numbers, page, options, account);
            ++result.requests;
        }
        result.reached += int(batch.numbers.size());
        const bool last = &batch == &batches.back();
        if (last)
            finishList();
        if (!report(last ? list.size() : batch.lastPosition) && !last) {
            finishList();
            result.cancelled = true;
            return false;
        }
    }
    if (batches.empty())
        report(list.size());
    return true;
}

void SmsSender::startExchange(ExchangeThread &exchanges, InFlight &inFlight, const QStringList &numbers,
                              const QString &page, const MessageOptions &options, const SendAccount &account)
{
    const QString schedule = options.scheduled ? WireScheduleTime(options.scheduleAt) : QString();
    int *result = &inFlight.result;
    TBCS_API *api = &m_api;
    const bool longMode = options.longMode;
    exchanges.start([=] {
        TSendSmsResponse response;
        try {
            SubmitPage::Submit(*api, account.name, account.password, numbers, page, longMode, schedule, response);
        } catch (const EBCS_Error &) {
            response.Result = 1;
        }
        *result = response.Result;
    });
}

void SmsSender::finishExchange(ExchangeThread &exchanges, InFlight &inFlight, SendResult *result)
{
    exchanges.wait();
    (inFlight.result == 0 ? result->sent : result->failed) += inFlight.size;
}

void SmsSender::moveAnswered(const InFlight &inFlight)
{
    MoveBoxRows(m_db, Box::Out, inFlight.result == 0 ? Box::Sent : Box::Failed, QStringLiteral("ViceTableSign"),
                inFlight.sign);
}

bool SmsSender::fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page,
                             const QString &sendTime)
{
    return fileBatch(numbers, sign, page, sendTime, nullptr, nullptr, nullptr);
}

bool SmsSender::fileBatch(const QStringList &numbers, const QString &sign, const QString &page, const QString &sendTime,
                          ExchangeThread *exchanges, InFlight *inFlight, SendResult *result)
{
    const bool waits = exchanges && inFlight && inFlight->active;
    bool answered = false;
    try {
        Transaction transaction(m_db);
        if (sendTime.isEmpty())
            m_db.execute(QStringLiteral("INSERT INTO MYN_OutBox(ArticleCount,SmsContent,ViceTableSign) VALUES(?,?,?)"),
                         int(numbers.size()), page, sign);
        else
            m_db.execute(QStringLiteral("INSERT INTO MYN_OutBox(ArticleCount,SmsContent,SendTime,ViceTableSign) "
                                        "VALUES(?,?,?,?)"),
                         int(numbers.size()), page, sendTime, sign);
        Statement insert =
            m_db.prepare(QStringLiteral("INSERT INTO MYN_ViceTableRecord(ViceTableSign,MobilePhone) VALUES(?,?)"));
        insert.bind(1, sign);
        for (const QString &number : numbers) {
            insert.bind(2, number);
            insert.exec();
            insert.reset();
        }
        if (waits) {
            // The answer of the one in flight, then its move with this filing.
            finishExchange(*exchanges, *inFlight, result);
            answered = true;
            const QString target = boxInfo(inFlight->result == 0 ? Box::Sent : Box::Failed).table;
            m_db.execute(QStringLiteral("INSERT INTO ") + target +
                             QStringLiteral("(ArticleCount,MobilePhone,ClientName,SmsContent,SendTime,ViceTableSign) "
                                            "SELECT ArticleCount,MobilePhone,ClientName,SmsContent,SendTime,"
                                            "ViceTableSign FROM MYN_OutBox WHERE ViceTableSign=?"),
                         inFlight->sign);
            m_db.execute(QStringLiteral("DELETE FROM MYN_OutBox WHERE ViceTableSign=?"), inFlight->sign);
        }
        transaction.commit();
    } catch (const DbError &e) {
        // The answered one moves on its own; this page is still submitted,
        // and the failure only costs its record.
        qWarning() << "filing" << sign << "in the outbox failed:" << e.message();
        if (waits) {
            if (!answered)
                finishExchange(*exchanges, *inFlight, result);
            moveAnswered(*inFlight);
        }
        return false;
    }
    return true;
}

bool SmsSender::submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                            const MessageOptions &options, const SendAccount &account)
{
    ExchangeThread exchanges(m_waiter);
    InFlight inFlight{sign, int(numbers.size()), true, 1};
    startExchange(exchanges, inFlight, numbers, page, options, account);
    exchanges.wait();
    moveAnswered(inFlight);
    return inFlight.result == 0;
}
