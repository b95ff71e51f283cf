#pragma once

#include "support/ScratchHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

// Runs the built moyun-cli with the given arguments and environment.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;

    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline CliRun runCli(const QStringList &arguments, const QMap<QString, QString> &environment = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MOYUN_PASSWORD"));
    env.remove(QStringLiteral("MOYUN_PROXY_PASSWORD"));
    env.remove(QStringLiteral("MOYUN_NEW_PASSWORD"));
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice()); // never a terminal: nothing is asked
    process.start(BuiltProgram(QStringLiteral("moyun-cli")), arguments);
    CliRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
