// moyun-cli calendar: the lunar date, festivals, year sign, holidays,
// observance day and constellation of dates, one tab-separated line each.

#include "cli/CliCommand.h"

#include "calendar/LunarCalendar.h"
#include "platform/Clock.h"

#include <QDate>
#include <QRegularExpression>

namespace {

int runCalendar(CliContext &context, const QStringList &arguments)
{
    static const QRegularExpression isoForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    QList<QDate> dates;
    for (const QString &argument : arguments) {
        const QDate date =
            isoForm.match(argument).hasMatch() ? QDate::fromString(argument, QStringLiteral("yyyy-MM-dd")) : QDate();
        if (!date.isValid()) {
            context.err << "moyun-cli calendar: not a date (expected yyyy-MM-dd): " << argument << '\n';
            context.err.flush();
            return kExitUsage;
        }
        dates << date;
    }
    if (dates.isEmpty())
        dates << Clock::system().now().date();

    for (const QDate &date : dates) {
        const QStringList fields = {
            date.toString(Qt::ISODate),
            QString::number(LunarDateCode(date)),
            LunarDateText(date),
            LunarFestivalName(date),
            YearSignName(date),
            HolidayName(date),
            ObservanceDayName(date.month(), date.day()),
            ConstellationName(date),
        };
        context.out << fields.join(u'\t') << '\n';
    }
    context.out.flush();
    return kExitOk;
}

} // namespace

MOYUN_CLI_COMMAND("calendar",
                  "[DATE ...]  lunar date, festivals, year sign, holiday, observance day and constellation "
                  "of each date (yyyy-MM-dd; today when none), tab-separated",
                  runCalendar);
