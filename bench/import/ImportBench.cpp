// Contact import figures, against a baseline measured in the same run:
//  1. a 1 000 000-row, 8-column CSV imported into MYN_ClientInfo of a copy of
//     the shipped database (every column mapped, dates converted, numbers
//     classified), against the sqlcipher shell's .import of the same file
//     into an encrypted table of the same 8 columns (goal: at most 1.3 times
//     its time; peak memory of the import under 100 MB), and against the
//     shell doing the whole job: that .import into a copy of the shipped
//     database followed by INSERT ... SELECT into MYN_ClientInfo;
//  2. a 100 000-row, 8-column .xlsx imported the same way (time and peak memory).
// Each import runs in a child process of its own, so that its peak memory
// (getrusage ru_maxrss) is its own.
// Usage: bench_import [--rows N] [--xlsx-rows N] [--keep DIR]

#include "app/AppDatabase.h"
#include "contacts/ContactImport.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

const char *const kHeader[] = {"姓名", "手机", "性别", "生日", "公司", "职务", "邮箱", "备注"};
const char *const kFields[] = {"ClientName",  "MobilePhone", "Sex",         "Birthday",
                               "CompanyName", "ClientDuty",  "ClientEmail", "Remark"};
const char *const kTitles[] = {"经理", "主任", "会计", "职员"};

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

QByteArray birthday(int i)
{
    return QByteArray::number(1950 + i % 50) + '/' + QByteArray::number(i % 12 + 1) + '/' +
           QByteArray::number(i % 28 + 1);
}

bool writeCsv(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int c = 0; c < 8; ++c)
        chunk += QByteArray(c ? "," : "") + kHeader[c];
    chunk += "\r\n";
    for (int i = 0; i < rows; ++i) {
        chunk += "客户" + QByteArray::number(i) + ',' + QByteArray::number(13800000000LL + i) + ',' +
                 (i % 2 ? "男" : "女") + ',' + birthday(i) + ",第" + QByteArray::number(i % 500) + "分公司," +
                 kTitles[i % 4] + ",user" + QByteArray::number(i) + "@example.com," +
                 (i % 3 ? "" : "\"老客户, 节日问候\"") + "\r\n";
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return true;
}

bool writeXlsx(const QString &path, int rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "客户");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), kHeader[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        worksheet_write_string(sheet, row, 0, QByteArray("客户" + QByteArray::number(r)).constData(), nullptr);
        worksheet_write_number(sheet, row, 1, 13800000000.0 + r, nullptr);
        worksheet_write_string(sheet, row, 2, r % 2 ? "男" : "女", nullptr);
        worksheet_write_number(sheet, row, 3, 20000 + r % 10000, date);
        worksheet_write_string(sheet, row, 4, QByteArray("第" + QByteArray::number(r % 500) + "分公司").constData(),
                               nullptr);
        worksheet_write_string(sheet, row, 5, kTitles[r % 4], nullptr);
        worksheet_write_string(sheet, row, 6, QByteArray("user" + QByteArray::number(r) + "@example.com").constData(),
                               nullptr);
        if (r % 3 == 0)
            worksheet_write_string(sheet, row, 7, "老客户，节日问候", nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// The child: imports the file into the database and prints
// "seconds imported peak-kB".
int importChild(const QString &source, const QString &database)
{
    QElapsedTimer timer;
    timer.start();
    Database db;
    QString error;
    if (!db.open(database, AppDatabase::key(), Database::OpenMode::Existing, &error)) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(error));
        return 1;
    }
    db.useWriteAheadLog();
    ImportRequest request;
    request.path = source;
    request.header = true;
    request.groupId = 0;
    for (int c = 0; c < 8; ++c)
        request.mappings.append({QString::fromUtf8(kHeader[c]), QString::fromLatin1(kFields[c])});
    qint64 ticks = 0;
    const ImportResult result = RunContactImport(db, request, [&ticks](double, qint64) { return ++ticks > 0; });
    db.close();
    if (result.outcome != ImportOutcome::Done) {
        std::fprintf(stderr, "bench_import: %s (refusal %s)\n", qPrintable(result.error),
                     ImportRefusalName(result.refusal));
        return 1;
    }
    std::printf("%.3f %lld %ld %lld\n", timer.elapsed() / 1000.0, result.report.imported, peakKilobytes(), ticks);
    return 0;
}

struct ChildFigures {
    double seconds = -1;
    qint64 imported = 0;
    long peak = 0;
    qint64 ticks = 0;
};

ChildFigures runImport(const QString &self, const QString &source, const QString &database)
{
    QFile::remove(database);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"), database);
    QProcess child;
    child.start(self, {QStringLiteral("--import"), source, database});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    ChildFigures result;
    if (child.exitCode() != 0 || figures.size() != 4) {
        std::fprintf(stderr, "import failed: %s\n", child.readAllStandardError().constData());
        return result;
    }
    result.seconds = figures.at(0).toDouble();
    result.imported = figures.at(1).toLongLong();
    result.peak = figures.at(2).toLong();
    result.ticks = figures.at(3).toLongLong();
    return result;
}

// The shell's .import of the CSV into an 8-column table of a new database;
// with intoContacts into such a table of a copy of the shipped database,
// followed by INSERT ... SELECT of its rows into MYN_ClientInfo: the shell
// doing the whole job of the import.
double shellImport(const QString &csv, const QString &database, bool intoContacts)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return -1;
    QFile::remove(database);
    if (intoContacts)
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb"), database);
    QString columns;
    QString names;
    for (int c = 0; c < 8; ++c) {
        columns += (c ? QStringLiteral(", ") : QString()) + QLatin1String(kFields[c]) + QStringLiteral(" TEXT");
        names += QStringLiteral(", ") + QLatin1String(kFields[c]);
    }
    QString key = intoContacts ? QString::fromUtf8(AppDatabase::key()) : QStringLiteral("bench key");
    key.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString script =
        QStringLiteral("PRAGMA key = '%1';\nCREATE TABLE t(%2);\n.mode csv\n.import %3 t\n").arg(key, columns, csv);
    if (intoContacts)
        script += QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID%1) SELECT 0%1 FROM t;\n").arg(names);
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(shell, {database});
    if (!process.waitForStarted())
        return -1;
    process.write(script.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("--import"))
        return importChild(arguments.at(1), arguments.at(2));
    if (arguments.size() == 5 && arguments.at(0) == QLatin1String("--write"))
        return writeCsv(arguments.at(1), arguments.at(2).toInt()) && writeXlsx(arguments.at(3), arguments.at(4).toInt())
                   ? 0
                   : 1;
    int rows = 1000000;
    int xlsxRows = 100000;
    QString keep;
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--rows"))
            rows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--xlsx-rows"))
            xlsxRows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--keep"))
            keep = arguments.at(i + 1);
    }
    QTemporaryDir scratch;
    const QString dir = keep.isEmpty() ? scratch.path() : keep;
    const QString csv = dir + QStringLiteral("/contacts.csv");
    const QString xlsx = dir + QStringLiteral("/contacts.xlsx");
    std::printf("writing a %d-row CSV and a %d-row xlsx of 8 columns ...\n", rows, xlsxRows);
    std::fflush(stdout);
    // Written by a child, so that this process stays small for its children.
    if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--write"), csv, QString::number(rows), xlsx,
                                                      QString::number(xlsxRows)}) != 0) {
        std::fprintf(stderr, "cannot write the input files\n");
        return 1;
    }

    const ChildFigures ours = runImport(app.applicationFilePath(), csv, dir + QStringLiteral("/csv.mdb"));
    const double shell = shellImport(csv, dir + QStringLiteral("/shell.db"), false);
    const double shellContacts = shellImport(csv, dir + QStringLiteral("/shell.mdb"), true);
    if (ours.seconds < 0 || shell < 0 || shellContacts < 0)
        return 1;
    std::printf("CSV, %lld contacts, %.1f MB, into MYN_ClientInfo:\n", ours.imported, QFile(csv).size() / 1e6);
    std::printf("  contact import                   %7.2f s (%lld progress calls)\n", ours.seconds, ours.ticks);
    std::printf("  sqlcipher shell .import          %7.2f s\n", shell);
    std::printf("  ratio import / shell             %7.2f   (goal <= 1.30)\n", ours.seconds / shell);
    std::printf("  shell .import + INSERT ... SELECT into MYN_ClientInfo %5.2f s (ratio import / that %.2f)\n",
                shellContacts, ours.seconds / shellContacts);
    std::printf("  peak memory of the import        %7.1f MB (goal <= 100)\n", ours.peak / 1024.0);

    const ChildFigures book = runImport(app.applicationFilePath(), xlsx, dir + QStringLiteral("/xlsx.mdb"));
    if (book.seconds < 0)
        return 1;
    std::printf("xlsx, %lld contacts, %.1f MB, into MYN_ClientInfo:\n", book.imported, QFile(xlsx).size() / 1e6);
    std::printf("  contact import                   %7.2f s\n", book.seconds);
    std::printf("  peak memory of the import        %7.1f MB (goal <= 100)\n", book.peak / 1024.0);
    return 0;
}
