// Contact import figures, against baselines measured in the same run:
//  1. a 1 000 000-row, 8-column CSV imported into MYN_ClientInfo of a copy of
//     the shipped database (every column mapped, dates converted, numbers
//     classified), against the sqlcipher shell's .import of the same file
//     into an encrypted table with MYN_ClientInfo's columns: the column
//     definitions and indexes of the shipped schema, the 8 columns of the file
//     first (goal: at most 1.3 times its time; peak memory of the import under
//     100 MB). Printed beside it, for comparison only: the shell's .import into
//     a plain table of just the 8 columns, and the shell doing the whole job
//     (that .import into a copy of the shipped database followed by
//     INSERT ... SELECT into MYN_ClientInfo);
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

QString shippedDatabase()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/MoYun.mdb");
}

// The child: imports the file into the database and prints
// "seconds imported peak-kB progress-calls closing-seconds": the seconds
// include closing the database, which waits for the checkpoint that copies
// the import's pages from the write-ahead log into the database file.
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
    const qint64 imported = timer.elapsed();
    db.close();
    if (result.outcome != ImportOutcome::Done) {
        std::fprintf(stderr, "bench_import: %s (refusal %s)\n", qPrintable(result.error),
                     ImportRefusalName(result.refusal));
        return 1;
    }
    std::printf("%.3f %lld %ld %lld %.3f\n", timer.elapsed() / 1000.0, result.report.imported, peakKilobytes(), ticks,
                (timer.elapsed() - imported) / 1000.0);
    return 0;
}

struct ChildFigures {
    double seconds = -1;
    qint64 imported = 0;
    long peak = 0;
    qint64 ticks = 0;
    double closing = 0;
};

ChildFigures runImport(const QString &self, const QString &source, const QString &database)
{
    QFile::remove(database);
    QFile::copy(shippedDatabase(), database);
    QProcess child;
    child.start(self, {QStringLiteral("--import"), source, database});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    ChildFigures result;
    if (child.exitCode() != 0 || figures.size() != 5) {
        std::fprintf(stderr, "import failed: %s\n", child.readAllStandardError().constData());
        return result;
    }
    result.seconds = figures.at(0).toDouble();
    result.imported = figures.at(1).toLongLong();
    result.peak = figures.at(2).toLong();
    result.ticks = figures.at(3).toLongLong();
    result.closing = figures.at(4).toDouble();
    return result;
}

// Runs a script through the sqlcipher shell on `database`; its time in
// seconds, -1 when the shell is missing or fails. The shell's messages are
// dropped (.import warns once a line when the table has more columns than the
// file); the script's last statement counts the rows, which *rows receives.
double runShell(const QString &database, const QString &script, qint64 *rows)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(shell, {database});
    if (!process.waitForStarted())
        return -1;
    process.write(script.toUtf8());
    process.closeWriteChannel();
    const bool ok = process.waitForFinished(-1) && process.exitCode() == 0;
    const double seconds = timer.elapsed() / 1000.0;
    bool counted = false;
    *rows = process.readAllStandardOutput().trimmed().toLongLong(&counted);
    if (!ok || !counted) {
        std::fprintf(stderr, "sqlcipher failed (exit code %d)\n", process.exitCode());
        return -1;
    }
    return seconds;
}

QString keyPragma(const QByteArray &key)
{
    QString quoted = QString::fromUtf8(key);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("PRAGMA key = '%1';\n").arg(quoted);
}

// The shell's .import of the CSV into an 8-column table of a new database;
// with intoContacts into such a table of a copy of the shipped database,
// followed by INSERT ... SELECT of its rows into MYN_ClientInfo: the shell
// doing the whole job of the import.
double shellImport(const QString &csv, const QString &database, bool intoContacts)
{
    QFile::remove(database);
    if (intoContacts)
        QFile::copy(shippedDatabase(), database);
    QString columns;
    QString names;
    for (int c = 0; c < 8; ++c) {
        columns += (c ? QStringLiteral(", ") : QString()) + QLatin1String(kFields[c]) + QStringLiteral(" TEXT");
        names += QStringLiteral(", ") + QLatin1String(kFields[c]);
    }
    QString script = keyPragma(intoContacts ? AppDatabase::key() : QByteArray("bench key")) +
                     QStringLiteral("CREATE TABLE t(%1);\n.mode csv\n.import %2 t\n").arg(columns, csv);
    if (intoContacts)
        script += QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID%1) SELECT 0%1 FROM t;\n").arg(names);
    script += QStringLiteral("SELECT count(*) FROM t;\n");
    qint64 rows = 0;
    return runShell(database, script, &rows);
}

// Splits the column list of a CREATE TABLE statement at its top-level commas.
QStringList tableDefinitions(const QString &createTable, QString *head)
{
    const qsizetype open = createTable.indexOf(QLatin1Char('('));
    const qsizetype close = createTable.lastIndexOf(QLatin1Char(')'));
    *head = createTable.left(open);
    QStringList definitions;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = start; i < close; ++i) {
        const QChar c = createTable.at(i);
        depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
        if (depth == 0 && c == QLatin1Char(',')) {
            definitions.append(createTable.mid(start, i - start).trimmed());
            start = i + 1;
        }
    }
    definitions.append(createTable.mid(start, close - start).trimmed());
    return definitions;
}

// MYN_ClientInfo as the shipped database defines it, with the 8 columns of
// the file moved to the front, followed by its indexes: the script that
// creates a table of the same columns for the shell's .import.
QString sameColumnsSchema()
{
    Database db;
    QString error;
    if (!db.open(shippedDatabase(), AppDatabase::key(), Database::OpenMode::Existing, &error)) {
        std::fprintf(stderr, "bench_import: %s\n", qPrintable(error));
        return {};
    }
    Statement schema = db.prepare(QStringLiteral("SELECT type, sql FROM sqlite_master WHERE tbl_name = "
                                                 "'MYN_ClientInfo' AND sql IS NOT NULL ORDER BY type = 'index'"));
    QString script;
    while (schema.step()) {
        if (schema.text(0) != QLatin1String("table")) {
            script += schema.text(1) + QStringLiteral(";\n");
            continue;
        }
        QString head;
        QStringList rest = tableDefinitions(schema.text(1), &head);
        QStringList ordered;
        for (const char *field : kFields)
            for (qsizetype i = 0; i < rest.size(); ++i)
                if (rest.at(i).section(QLatin1Char(' '), 0, 0) == QLatin1String(field))
                    ordered.append(rest.takeAt(i--));
        if (ordered.size() != 8) {
            std::fprintf(stderr, "bench_import: MYN_ClientInfo lacks a column of the file\n");
            return {};
        }
        script += head + QLatin1Char('(') + (ordered + rest).join(QStringLiteral(", ")) + QStringLiteral(");\n");
    }
    return script;
}

// The shell's .import of the CSV into a new database's MYN_ClientInfo,
// created as sameColumnsSchema() says. The shell fills the columns the file
// lacks with NULL (not their defaults) and warns once a line; it also takes
// the header line for a row. *rows: the rows it wrote.
double shellImportSameColumns(const QString &csv, const QString &database, qint64 *rows)
{
    QFile::remove(database);
    const QString schema = sameColumnsSchema();
    if (schema.isEmpty())
        return -1;
    const QString script = keyPragma("bench key") + schema +
                           QStringLiteral(".mode csv\n.import %1 MYN_ClientInfo\n.mode list\n"
                                          "SELECT count(*) FROM MYN_ClientInfo;\n")
                               .arg(csv);
    return runShell(database, script, rows);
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
    qint64 shellRows = 0;
    const double shellSame = shellImportSameColumns(csv, dir + QStringLiteral("/same.db"), &shellRows);
    const double shell = shellImport(csv, dir + QStringLiteral("/shell.db"), false);
    const double shellContacts = shellImport(csv, dir + QStringLiteral("/shell.mdb"), true);
    if (ours.seconds < 0 || shellSame < 0 || shell < 0 || shellContacts < 0)
        return 1;
    std::printf("CSV, %lld contacts, %.1f MB, into MYN_ClientInfo:\n", ours.imported, QFile(csv).size() / 1e6);
    std::printf("  contact import                                 %7.2f s (%lld progress calls; closing the database "
                "afterwards, which checkpoints the log, %.2f s of it)\n",
                ours.seconds, ours.ticks, ours.closing);
    std::printf("  shell .import, MYN_ClientInfo's columns+indexes %6.2f s (%lld rows, the header line one of them)\n",
                shellSame, shellRows);
    std::printf("  ratio import / that                            %7.2f   (goal <= 1.30)\n", ours.seconds / shellSame);
    std::printf("  for comparison only:\n");
    std::printf("  shell .import, plain table of the 8 columns    %7.2f s (ratio import / that %.2f)\n", shell,
                ours.seconds / shell);
    std::printf("  shell .import + INSERT ... SELECT into MYN_ClientInfo %.2f s (ratio import / that %.2f)\n",
                shellContacts, ours.seconds / shellContacts);
    std::printf("  peak memory of the import                      %7.1f MB (goal <= 100)\n", ours.peak / 1024.0);

    const ChildFigures book = runImport(app.applicationFilePath(), xlsx, dir + QStringLiteral("/xlsx.mdb"));
    if (book.seconds < 0)
        return 1;
    std::printf("xlsx, %lld contacts, %.1f MB, into MYN_ClientInfo:\n", book.imported, QFile(xlsx).size() / 1e6);
    std::printf("  contact import                                 %7.2f s\n", book.seconds);
    std::printf("  peak memory of the import                      %7.1f MB (goal <= 100)\n", book.peak / 1024.0);
    return 0;
}
