// Recipient-list writes through the database layer against the same loop on
// the engine's C API, in the same run, on the same encrypted schema; and the
// time to open the keyed database.
//
//   bench_db [rows]     (default 100000)

#include "app/AppDatabase.h"
#include "app/Schema.h"
#include "platform/db/Database.h"

#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kBatch = 1000; // numbers per recipient list, as the send window cuts them

struct Rows {
    std::vector<std::string> signs8; // one per batch
    std::vector<std::string> phones8;
    QStringList signs;
    QStringList phones;
};

Rows makeRows(int count)
{
    Rows rows;
    for (int i = 0; i < count; ++i) {
        if (i % kBatch == 0) {
            const QString sign = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            rows.signs << sign;
            rows.signs8.push_back(sign.toStdString());
        }
        const QString phone = QStringLiteral("13%1").arg(100000000 + i, 9, 10, QLatin1Char('0'));
        rows.phones << phone;
        rows.phones8.push_back(phone.toStdString());
    }
    return rows;
}

bool prepareFile(const QString &file)
{
    QFile::remove(file);
    Database db;
    if (!db.open(file, AppDatabase::key(), Database::OpenMode::CreateIfMissing))
        return false;
    for (const QString &statement : Schema::createStatements(QStringLiteral("MYN_ViceTableRecord")))
        if (!db.tryExec(statement))
            return false;
    return true;
}

const char *kInsert = "insert into MYN_ViceTableRecord(ViceTableSign,MobilePhone) values(?,?)";

// The loop written directly on the C API.
double rawLoop(const QString &file, const Rows &rows)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = AppDatabase::key();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr); // the key derivation
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, kInsert, -1, &stmt, nullptr);
    for (size_t i = 0; i < rows.phones8.size(); ++i) {
        const std::string &sign = rows.signs8[i / kBatch];
        const std::string &phone = rows.phones8[i];
        sqlite3_bind_text(stmt, 1, sign.data(), int(sign.size()), SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, phone.data(), int(phone.size()), SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            std::fprintf(stderr, "raw insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return seconds;
}

// The same loop through the layer, with the texts as the program holds them.
double layerLoop(const QString &file, const Rows &rows)
{
    Database db;
    db.open(file, AppDatabase::key());
    QElapsedTimer timer;
    timer.start();
    try {
        Transaction transaction(db);
        Statement insert = db.prepare(QString::fromLatin1(kInsert));
        for (int i = 0; i < rows.phones.size(); ++i) {
            insert.bind(1, rows.signs.at(i / kBatch)).bind(2, rows.phones.at(i));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    } catch (const DbError &e) {
        std::fprintf(stderr, "layer insert failed: %s\n", e.what());
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

int countRows(const QString &file)
{
    Database db;
    if (!db.open(file, AppDatabase::key()))
        return -1;
    return db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ViceTableRecord")).toInt();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const Rows rows = makeRows(count);
    const QString rawFile = dir.filePath(QStringLiteral("raw.mdb"));
    const QString layerFile = dir.filePath(QStringLiteral("layer.mdb"));

    // Three rounds each, alternating, on fresh files; the best of each counts.
    double bestRaw = 1e9;
    double bestLayer = 1e9;
    for (int round = 0; round < 3; ++round) {
        if (!prepareFile(rawFile) || !prepareFile(layerFile)) {
            std::fprintf(stderr, "bench_db: cannot create the files\n");
            return 1;
        }
        bestRaw = std::min(bestRaw, rawLoop(rawFile, rows));
        bestLayer = std::min(bestLayer, layerLoop(layerFile, rows));
        if (countRows(rawFile) != count || countRows(layerFile) != count) {
            std::fprintf(stderr, "bench_db: row counts differ\n");
            return 1;
        }
    }
    const double rawRate = count / bestRaw;
    const double layerRate = count / bestLayer;
    std::printf("recipient rows inserted in one transaction: %d (encrypted, with the sign index)\n", count);
    std::printf("  C API loop     %10.0f rows/s  (%.1f ms)\n", rawRate, bestRaw * 1000);
    std::printf("  database layer %10.0f rows/s  (%.1f ms)\n", layerRate, bestLayer * 1000);
    std::printf("  layer / C API  %10.2f  (goal: 0.80 or better)\n", layerRate / rawRate);

    // Opening the shipped database with its key.
    const QString shipped = dir.filePath(QStringLiteral("MoYun.mdb"));
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"), shipped);
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        Database db;
        QString error;
        if (!db.open(shipped, AppDatabase::key(), Database::OpenMode::Existing, &error)) {
            std::fprintf(stderr, "bench_db: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(opens.begin(), opens.end());
    std::printf("open of the keyed MoYun.mdb: median %.1f ms (min %.1f, max %.1f)\n", opens[opens.size() / 2],
                opens.front(), opens.back());
    return 0;
}
