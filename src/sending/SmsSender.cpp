#include "sending/SmsSender.h"

#include "sending/Mailboxes.h"
#include "sending/RecipientList.h"

#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/Clock.h"
#include "platform/db/Database.h"

#include <QDebug>
#include <QUuid>

SmsSender::SmsSender(Database &db, TBCS_API &api) : m_db(db), m_api(api)
{
}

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

    if (!sendList(SendProgress::Mobiles, mobiles, MobilePages(options, account.limits.mobilePageChars), options,
                  account, result))
        return result;
    sendList(SendProgress::Phones, phones, PhsPages(options), options, account, result);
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
    // window pumps events during the send without touching what is sent.
    const std::vector<Batch> batches = PlanBatches(list);
    PendingMove pending;
    for (const Batch &batch : batches) {
        for (const QString &page : pages) {
            const QString sign = newSign();
            fileBatch(batch.numbers, sign, page, sendTime, &pending);
            ++result.requests;
            const bool accepted = exchangeBatch(batch.numbers, page, options, account);
            pending = {sign, accepted};
            (accepted ? result.sent : result.failed) += int(batch.numbers.size());
        }
        const bool last = &batch == &batches.back();
        if (last)
            flush(pending);
        if (!report(last ? list.size() : batch.lastPosition) && !last) {
            flush(pending);
            result.cancelled = true;
            return false;
        }
    }
    if (batches.empty())
        report(list.size());
    return true;
}

void SmsSender::flush(PendingMove &pending)
{
    if (pending.sign.isEmpty())
        return;
    MoveBoxRows(m_db, Box::Out, pending.accepted ? Box::Sent : Box::Failed, QStringLiteral("ViceTableSign"),
                pending.sign);
    pending = {};
}

bool SmsSender::fileToOutBox(const QStringList &numbers, const QString &sign, const QString &page,
                             const QString &sendTime)
{
    return fileBatch(numbers, sign, page, sendTime, nullptr);
}

bool SmsSender::fileBatch(const QStringList &numbers, const QString &sign, const QString &page,
                          const QString &sendTime, PendingMove *pending)
{
    try {
        Transaction transaction(m_db);
        if (pending && !pending->sign.isEmpty()) {
            const QString target = boxInfo(pending->accepted ? Box::Sent : Box::Failed).table;
            m_db.execute(QStringLiteral("INSERT INTO ") + target +
                             QStringLiteral("(ArticleCount,MobilePhone,ClientName,SmsContent,SendTime,ViceTableSign) "
                                            "SELECT ArticleCount,MobilePhone,ClientName,SmsContent,SendTime,"
                                            "ViceTableSign FROM MYN_OutBox WHERE ViceTableSign=?"),
                         pending->sign);
            m_db.execute(QStringLiteral("DELETE FROM MYN_OutBox WHERE ViceTableSign=?"), pending->sign);
        }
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
        transaction.commit();
        if (pending)
            *pending = {};
    } catch (const DbError &e) {
        // The move goes on its own; the page is still submitted, and the
        // failure only costs its record.
        qWarning() << "filing" << sign << "in the outbox failed:" << e.message();
        if (pending)
            flush(*pending);
        return false;
    }
    return true;
}

bool SmsSender::submitBatch(const QStringList &numbers, const QString &sign, const QString &page,
                            const MessageOptions &options, const SendAccount &account)
{
    const bool accepted = exchangeBatch(numbers, page, options, account);
    MoveBoxRows(m_db, Box::Out, accepted ? Box::Sent : Box::Failed, QStringLiteral("ViceTableSign"), sign);
    return accepted;
}

bool SmsSender::exchangeBatch(const QStringList &numbers, const QString &page, const MessageOptions &options,
                              const SendAccount &account)
{
    TSendSmsResponse response;
    const QString schedule = options.scheduled ? WireScheduleTime(options.scheduleAt) : QString();
    RunExchange(m_runner, [&] {
        try {
            SubmitPage::Submit(m_api, account.name, account.password, numbers, page, options.longMode, schedule,
                               response);
        } catch (const EBCS_Error &) {
            response.Result = 1;
        }
    });
    return response.Result == 0;
}
