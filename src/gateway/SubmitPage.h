#pragma once

#include "gateway/GatewayRecords.h"

#include <QDate>
#include <QString>
#include <QStringList>

class TBCS_API;

// Submitting one message page to one batch of numbers, as every sender does.
namespace SubmitPage {

// The numbers joined by ","; an entry holding a space, a comma, a double
// quote or a control character is enclosed in double quotes, inner quotes
// doubled.
QString JoinNumbers(const QStringList &numbers);

// The 14-digit schedule time: the date as yyyymmdd and the time text
// ("hh:nn:ss") without its colons.
QString ScheduleTimeText(const QDate &date, const QString &timeText);

enum class Operation { SendSms, SendLongSms, SendTimeSms, SendTimeLongSms };
Operation PickOperation(bool longMessage, bool scheduled);

// The send flag every request of this client carries.
constexpr quint8 kSendFlag = 2;

// Submits content to numbers through the operation PickOperation picks
// (scheduled when scheduleTime is not empty). Raises EBCS_Error like the
// operation; response.Result 0 means the gateway accepted the page for every
// number of the batch.
void Submit(TBCS_API &api, const QString &account, const QString &password, const QStringList &numbers,
            const QString &content, bool longMessage, const QString &scheduleTime, TSendSmsResponse &response);

} // namespace SubmitPage
