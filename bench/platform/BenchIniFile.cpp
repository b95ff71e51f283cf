// Reads Config.ini files of 1, 2 and 4 MB (the most the program reads) and of
// 12 MB (refused for its size), each full of sections and keys, half of
// their names Chinese, and prints the time of each INI operation beside a
// baseline measured in the same run: reading the file, decoding it and
// splitting it into lines, which every operation does first. Linear work
// shows as a time per MB that stays the same from 1 to 4 MB.

#include "platform/IniFile.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// A file of `bytes` bytes: sections of ten keys, every section and key name
// distinct (the worst case for listing them).
QByteArray configOfSize(qint64 bytes)
{
    QString text;
    for (int section = 0; text.size() < bytes; ++section) {
        text += (section % 2 ? QStringLiteral("[节%1]\r\n") : QStringLiteral("[Section%1]\r\n")).arg(section);
        for (int key = 0; key < 10; ++key)
            text += (key % 2 ? QStringLiteral("键%1=值%2\r\n") : QStringLiteral("Key%1=value %2\r\n"))
                        .arg(section * 10 + key)
                        .arg(key);
    }
    text += QStringLiteral("[Last]\r\nKey=found\r\n");
    QByteArray gbk = TextCodec::toGbk(text);
    const QByteArray tail = TextCodec::toGbk(QStringLiteral("[Last]\r\nKey=found\r\n"));
    if (gbk.size() > bytes) // keep the size, and the last section at the end
        gbk = gbk.left(bytes - tail.size() - 2) + "\r\n" + tail;
    return gbk;
}

double bestMs(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Config.ini"));
    std::printf("%-8s %10s %10s %10s %10s %10s   %s\n", "size", "baseline", "read key", "sections", "keys", "write",
                "ms (best of 3); per MB of read key");
    for (const qint64 megabytes : {1, 2, 4, 12}) {
        const qint64 size = megabytes * 1024 * 1024 - (megabytes == 4 ? 1 : 0);
        {
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(configOfSize(size)) != size)
                return 1;
        }
        const double baseline = bestMs(3, [&] {
            QFile in(file);
            if (in.open(QIODevice::ReadOnly))
                (void)TextCodec::decodeUtf8OrGbk(in.readAll()).split(QLatin1Char('\n')).size();
        });
        QString found;
        const double read = bestMs(3, [&] {
            found = ReadIniString(file, QStringLiteral("Last"), QStringLiteral("Key"), QStringLiteral("-"));
        });
        qsizetype sections = 0;
        const double list = bestMs(3, [&] { sections = IniSections(file).size(); });
        const double keys = bestMs(3, [&] { (void)IniKeys(file, QStringLiteral("Last")).size(); });
        const double write = bestMs(
            3, [&] { WriteIniString(file, QStringLiteral("Last"), QStringLiteral("Key"), QStringLiteral("found")); });
        std::printf("%5lld MB %10.1f %10.1f %10.1f %10.1f %10.1f   %.1f ms/MB, %lld sections, Last/Key=%s%s\n",
                    static_cast<long long>(megabytes), baseline, read, list, keys, write, read / double(megabytes),
                    static_cast<long long>(sections), qPrintable(found),
                    IniFileProblem(file).isEmpty() ? "" : " (refused: beyond the bound)");
    }
    return 0;
}
