#include "gateway/SubmitPage.h"

#include "gateway/BCS_API.h"

namespace SubmitPage {

namespace {

bool needsQuotes(const QString &entry)
{
    for (const QChar c : entry)
        if (c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('"') ||
            c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString JoinNumbers(const QStringList &numbers)
{
    QStringList entries;
    entries.reserve(numbers.size());
    for (const QString &number : numbers) {
        if (needsQuotes(number)) {
            QString quoted = number;
            quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
            entries.append(QLatin1Char('"') + quoted + QLatin1Char('"'));
        } else {
            entries.append(number);
        }
    }
    return entries.join(QLatin1Char(','));
}

QString ScheduleTimeText(const QDate &date, const QString &timeText)
{
    return date.toString(QStringLiteral("yyyyMMdd")) + QString(timeText).remove(QLatin1Char(':'));
}

Operation PickOperation(bool longMessage, bool scheduled)
{
    if (scheduled)
        return longMessage ? Operation::SendTimeLongSms : Operation::SendTimeSms;
    return longMessage ? Operation::SendLongSms : Operation::SendSms;
}

void Submit(TBCS_API &api, const QString &account, const QString &password, const QStringList &numbers,
            const QString &content, bool longMessage, const QString &scheduleTime, TSendSmsResponse &response)
{
    const QString list = JoinNumbers(numbers);
    const int count = int(numbers.size());
    switch (PickOperation(longMessage, !scheduleTime.isEmpty())) {
    case Operation::SendTimeLongSms:
        api.SendTimeLongSms(account, password, list, count, scheduleTime, content, kSendFlag, response);
        break;
    case Operation::SendTimeSms:
        api.SendTimeSms(account, password, list, count, scheduleTime, content, kSendFlag, response);
        break;
    case Operation::SendLongSms:
        api.SendLongSms(account, password, list, count, content, kSendFlag, response);
        break;
    case Operation::SendSms:
        api.SendSms(account, password, list, count, content, kSendFlag, response);
        break;
    }
}

} // namespace SubmitPage
