// Converts every day of 1901-2050 to the lunar calendar and prints the time
// per conversion, beside two baselines measured in the same run: splitting
// the same dates into year and day of the year, which every conversion does
// first, and the lunar-javascript library (tools/lunar-facts, installed by
// scripts/setup) converting days of the same years under node.

#include "calendar/LunarCalendar.h"

#include <QByteArray>
#include <QDate>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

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

// lunar-javascript's figures by name (ns per date), or empty with the reason
// when node or the library is not there.
QMap<QByteArray, double> libraryFigures(QByteArray *reason)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString tool = QStringLiteral(MOYUN_SOURCE_DIR "/tools/lunar-facts");
    QMap<QByteArray, double> figures;
    if (node.isEmpty()) {
        *reason = "node is not installed";
        return figures;
    }
    QProcess process;
    process.setWorkingDirectory(tool);
    process.start(node, {tool + QStringLiteral("/bench.js")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        *reason = "lunar-javascript did not run (scripts/setup installs it): " +
                  process.readAllStandardError().trimmed().split('\n').value(0);
        return figures;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            figures.insert(parts.at(0), parts.at(1).toDouble());
    }
    return figures;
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

    QByteArray reason;
    const QMap<QByteArray, double> library = libraryFigures(&reason);
    if (library.isEmpty()) {
        std::printf("lunar-javascript: not measured, %s\n", reason.constData());
        return 0;
    }
    std::printf("lunar-javascript under node, %.0f days (every tenth), best of its rounds:\n", library.value("dates"));
    std::printf("  year, month, day, leap:      %8.1f ns per conversion (LunarDateCode %.0fx faster)\n",
                library.value("code"), library.value("code") / code);
    std::printf("  month and day in Chinese:    %8.1f ns per date (LunarDateText %.0fx faster)\n",
                library.value("text"), library.value("text") / text);
    return 0;
}
