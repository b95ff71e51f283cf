#pragma once

// What the sending benchmarks share beside the gateway: a fresh copy of the
// shipped database to send into, and a send run from the event loop with
// the loop's longest stall measured beside it.

#include "app/AppDatabase.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

// A copy of the shipped database as folder/name (replacing one left there),
// opened; null, with the reason on stderr, when it cannot be.
inline std::unique_ptr<AppDatabase> OpenShippedCopy(const QString &folder, const QString &name)
{
    const QString file = folder + QLatin1Char('/') + name;
    for (const QString &old : {file, Database::logFile(file), Database::logIndexFile(file)})
        QFile::remove(old);
    if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"), file))
        return nullptr;
    auto app = std::make_unique<AppDatabase>(file);
    QString error;
    if (!app->open(&error)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(error));
        return nullptr;
    }
    return app;
}

struct EventLoopRun {
    double ms = 0;             // the time of the work
    double longestStallMs = 0; // the longest gap between two ticks of a 1 ms timer
};

// Runs work from the event loop, as a window's command runs, with a 1 ms
// timer ticking beside it; the gap up to the work's end counts as well.
inline EventLoopRun RunFromEventLoop(const std::function<void()> &work)
{
    EventLoopRun run;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QTimer::singleShot(0, &ticker, [&] {
        clock.start();
        ticker.start();
        work();
        run.ms = double(clock.nsecsElapsed()) / 1e6;
        longest = std::max(longest, clock.nsecsElapsed() - last);
        ticker.stop();
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    run.longestStallMs = double(longest) / 1e6;
    return run;
}
