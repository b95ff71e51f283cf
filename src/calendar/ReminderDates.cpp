#include "calendar/ReminderDates.h"

#include "calendar/LunarCalendar.h"

#include <cstdlib>

namespace {

constexpr int kLunarNewYear = 101;

bool isLeapMonthOf(int code, int month)
{
    return code < 0 && -code / 100 == month;
}

} // namespace

QList<int> AnniversaryKeys(const QDate &day)
{
    if (!day.isValid())
        return {};
    QList<int> keys{day.month() * 100 + day.day()};
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        keys << 229;
    return keys;
}

bool LunarYearHasLeapMonth(const QDate &day, int month)
{
    // A lunar year has at most 385 days: walking both ways from the day to
    // the new years around it finds every month of its year.
    int code = LunarDateCode(day);
    if (code == 0)
        return false;
    for (QDate at = day; code != 0; at = at.addDays(-1), code = LunarDateCode(at)) {
        if (isLeapMonthOf(code, month))
            return true;
        if (code == kLunarNewYear)
            break;
    }
    for (QDate at = day.addDays(1); (code = LunarDateCode(at)) != 0 && code != kLunarNewYear; at = at.addDays(1)) {
        if (isLeapMonthOf(code, month))
            return true;
    }
    return false;
}

QStringList LunarBirthdayTexts(const QDate &day)
{
    const int code = LunarDateCode(day);
    if (code == 0)
        return {};
    const int sign = code < 0 ? -1 : 1;
    const int month = std::abs(code) / 100;
    const int dayOfMonth = std::abs(code) % 100;
    // The last day of a 29-day month also stands for the 三十 it lacks.
    const bool shortMonthEnd = dayOfMonth == 29 && std::abs(LunarDateCode(day.addDays(1))) % 100 == 1;

    QList<int> codes{code};
    if (shortMonthEnd)
        codes << sign * (month * 100 + 30);
    if (sign > 0 && !LunarYearHasLeapMonth(day, month)) {
        codes << -(month * 100 + dayOfMonth);
        if (shortMonthEnd)
            codes << -(month * 100 + 30);
    }
    QStringList texts;
    for (int each : codes)
        texts << LunarCodeText(each);
    return texts;
}
