// Converts every day of 1901-2050 to the lunar calendar and prints the time
// per conversion, beside a baseline measured in the same run: splitting the
// same dates into year and day of the year, which every conversion does first.

#include "calendar/LunarCalendar.h"

#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

template<typename Work>
double bestNanosecondsPerDay(const std::vector<QDate> &dates, int rounds, Work work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        long long sink = 0;
        for (const QDate &date : dates)
            sink += work(date);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Keep the result alive so the loop is not optimised away.
        if (sink == 42)
            std::fputs("", stderr);
        best = std::min(best, std::chrono::duration<double, std::nano>(elapsed).count() / double(dates.size()));
    }
    return best;
}

} // namespace

int main()
{
    std::vector<QDate> dates;
    for (QDate date(kLunarFirstYear, 1, 1); date.year() <= kLunarLastYear; date = date.addDays(1))
        dates.push_back(date);

    const int rounds = 20;
    const double split = bestNanosecondsPerDay(
        dates, rounds, [](const QDate &date) { return static_cast<long long>(date.year()) * 1000 + date.dayOfYear(); });
    const double code = bestNanosecondsPerDay(
        dates, rounds, [](const QDate &date) { return static_cast<long long>(LunarDateCode(date)); });
    const double text = bestNanosecondsPerDay(
        dates, rounds, [](const QDate &date) { return static_cast<long long>(LunarDateText(date).size()); });
    const double festival = bestNanosecondsPerDay(
        dates, rounds, [](const QDate &date) { return static_cast<long long>(LunarFestivalName(date).size()); });

    std::printf("days converted per round: %zu (1901-01-01 .. 2050-12-31), best of %d rounds\n", dates.size(), rounds);
    std::printf("baseline  year + day of year:  %8.1f ns per date\n", split);
    std::printf("LunarDateCode:                 %8.1f ns per conversion (%.1fx baseline)\n", code, code / split);
    std::printf("LunarDateText:                 %8.1f ns per date\n", text);
    std::printf("LunarFestivalName:             %8.1f ns per date\n", festival);
    return 0;
}
