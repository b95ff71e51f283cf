#include "sending/Resend.h"

#include "sending/SendPlan.h"

#include "gateway/BCS_API.h"
#include "gateway/SubmitPage.h"
#include "platform/TextCodec.h"
#include "platform/db/Database.h"

#include <QDebug>

QString ResendTotals::summary() const
{
    return SendSummary(accepted + refused, accepted, refused);
}

QString ResendScheduleTime(const QString &sendTime, bool isNull)
{
    const QDateTime at = isNull ? QDateTime() : ParseDbDateTime(sendTime.trimmed());
    if (!at.isValid())
        return QStringLiteral("18991230000000");
    return WireScheduleTime(at);
}

bool FitsShortContent(const QString &text)
{
    return TextCodec::gbkLength(text) <= 140;
}

ResendOutcome ResendRow(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                        qint64 id, ExchangeWaiter *waiter)
{
    ResendOutcome outcome;
    QString sign, phone, content, sendTime;
    bool timeIsNull = true;
    int articleCount = 0;
    {
        Statement row = db.prepare(QStringLiteral("SELECT ArticleCount,MobilePhone,SmsContent,SendTime,ViceTableSign "
                                                  "FROM ") +
                                   boxInfo(box).table + QStringLiteral(" WHERE ID=?"));
        row.bind(1, id);
        if (!row.step())
            return outcome;
        articleCount = int(row.integer(0));
        phone = row.text(1).trimmed();
        content = row.text(2).trimmed();
        timeIsNull = row.isNull(3);
        sendTime = row.text(3);
        sign = row.text(4).trimmed();
    }

    QStringList numbers;
    int count = articleCount;
    if (!sign.isEmpty()) {
        Statement list = db.prepare(QStringLiteral("SELECT MobilePhone FROM MYN_ViceTableRecord WHERE ViceTableSign=? "
                                                   "ORDER BY ID"));
        list.bind(1, sign);
        while (list.step())
            numbers.append(list.text(0));
        count = int(numbers.size());
        outcome.numbers = count;
    } else {
        numbers.append(phone);
        outcome.numbers = 1;
    }

    const QString schedule = ResendScheduleTime(sendTime, timeIsNull);
    const bool asLong = !FitsShortContent(content);
    TSendSmsResponse response;
    ExchangeThread(waiter).run([&] {
        try {
            const QString listText = sign.isEmpty() ? phone : SubmitPage::JoinNumbers(numbers);
            if (asLong)
                api.SendTimeLongSms(account, password, listText, count, schedule, content, SubmitPage::kSendFlag,
                                    response);
            else
                api.SendTimeSms(account, password, listText, count, schedule, content, SubmitPage::kSendFlag, response);
        } catch (const EBCS_Error &) {
            response.Result = 1;
        }
    });
    outcome.accepted = response.Result == 0;
    if (outcome.accepted)
        MoveBoxRows(db, box, Box::Sent, QStringLiteral("ID"), id);
    else if (box != Box::Failed)
        MoveBoxRows(db, box, Box::Failed, QStringLiteral("ID"), id);
    return outcome;
}

ResendTotals ResendBox(Database &db, TBCS_API &api, const QString &account, const QString &password, Box box,
                       const std::function<bool(int, int)> &progress, ExchangeWaiter *waiter)
{
    QList<qint64> ids;
    {
        Statement rows = db.prepare(QStringLiteral("SELECT ID FROM ") + boxInfo(box).table +
                                    QStringLiteral(" ORDER BY SendTime DESC"));
        while (rows.step())
            ids.append(rows.integer(0));
    }
    ResendTotals totals;
    for (int i = 0; i < ids.size(); ++i) {
        if (progress && !progress(i + 1, int(ids.size())))
            break;
        const ResendOutcome outcome = ResendRow(db, api, account, password, box, ids.at(i), waiter);
        (outcome.accepted ? totals.accepted : totals.refused) += outcome.numbers;
        ++totals.rows;
    }
    return totals;
}
