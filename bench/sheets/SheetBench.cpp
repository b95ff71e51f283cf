// Sheet reader figures, each against a baseline measured in the same run:
//  1. a 1 000 000-row, 5-column CSV streamed into an encrypted table through
//     the sheet module, against the sqlcipher shell's .import of the same
//     file into an encrypted database (goal: at most 1.2 times its time; peak
//     memory of this process under 100 MB);
//  2. a 100 000-row, 10-column .xlsx read in full, against openpyxl in
//     read-only mode under Debian's python3 (goal: at least 10 times faster);
//  3. `moyun-cli sheet` printing the CSV of 1., against Python's csv module
//     copying it (goal: no slower).
// Each measured piece runs in a child process of its own, so that its peak
// memory (getrusage ru_maxrss) is its own; the timed pieces of 2. and 3. run
// several times in turn, and each side's best time counts.
// Usage: bench_sheets [--rows N] [--xlsx-rows N] [--keep DIR]

#include "platform/sheets/SheetModule.h"
#include "platform/sheets/SheetTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>

namespace {

const QByteArray kKey = QByteArrayLiteral("bench key");

// Linux counts ru_maxrss in kilobytes. It is a high-water mark that doesn't fall again, so a late
// reading also covers what the process did earlier.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Streams rows of five fields with no header line. The text is gathered in a buffer and written in
// pieces, so memory use doesn't grow with the row count.
bool writeCsv(const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (int i = 0; i < rows; ++i) {
        // Row 13 has the name 客户13, the number 13800000013, a quoted field "110101199001010013,
        // 号", the date 2024-02-14 and a remark with 13 in it. The comma inside the third field
        // needs a reader that honours quotes: split at commas alone, the row would give six
        // fields. Days stop at 28, so the date exists in any month.
        chunk += QString::fromUtf8("客户%1,1%2,\"%3, 号\",2024-%4-%5,备注 \"\"%6\"\"\r\n")
                     .arg(i)
                     .arg(3800000000LL + i, 10, 10, QLatin1Char('0'))
                     .arg(110101199001010000LL + i)
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 1000)
                     .toUtf8();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    return true;
}

// Row 0 is the header and the data starts at row 1, so the sheet has one row more than asked for;
// openpyxlRead takes it off its count again. The temporary byte arrays live until the end of their
// statement, which is enough as the library keeps its own copy of a string.
bool writeXlsx(const QString &path, int rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, "客户");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    // The columns of a contact list as offices keep them.
    const char *header[] = {"姓名", "手机", "城市", "生日", "金额", "单位", "职务", "电话", "邮箱", "备注"};
    const char *cities[] = {"北京", "上海", "广州", "深圳", "杭州", "成都"};
    const char *titles[] = {"经理", "主任", "会计", "职员"};
    for (int c = 0; c < 10; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    for (int r = 1; r <= rows; ++r) {
        const lxw_row_t row = lxw_row_t(r);
        worksheet_write_string(sheet, row, 0, QByteArray("客户" + QByteArray::number(r)).constData(), nullptr);
        worksheet_write_number(sheet, row, 1, 13800000000.0 + r, nullptr);
        worksheet_write_string(sheet, row, 2, cities[r % 6], nullptr);
        // The cell is a plain day number, and only the format makes it a date. The range is 30000
        // to 39999, or 1982-02-18 to 2009-07-05, and row 10000 starts it again.
        worksheet_write_number(sheet, row, 3, 30000 + r % 10000, date);
        worksheet_write_number(sheet, row, 4, r * 0.25, nullptr);
        worksheet_write_string(sheet, row, 5, QByteArray("第" + QByteArray::number(r % 500) + "分公司").constData(),
                               nullptr);
        worksheet_write_string(sheet, row, 6, titles[r % 4], nullptr);
        worksheet_write_string(sheet, row, 7, QByteArray("0755-" + QByteArray::number(26000000 + r)).constData(),
                               nullptr);
        worksheet_write_string(sheet, row, 8, QByteArray("user" + QByteArray::number(r) + "@example.com").constData(),
                               nullptr);
        // Two data rows in three have no cell at all in the last column, so the readers also meet
        // rows shorter than the header.
        if (r % 3 == 0)
            worksheet_write_string(sheet, row, 9, "老客户，节日问候", nullptr);
    }
    // The file is put together here, and the book is freed with its sheet and format, so none of
    // them may be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

// Reports on stderr, because in the import child stdout carries the line of figures its parent
// splits. The message is allocated by SQLite and must go back through sqlite3_free, which accepts
// null.
bool exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    std::fprintf(stderr, "sql failed: %s: %s\n", sql, message ? message : "?");
    sqlite3_free(message);
    return false;
}

// Seconds for the module import, or a negative number on failure.
double moduleImport(const QString &csv, const QString &database, qint64 *rowsImported)
{
    // Started before the open, so that setting up the encryption counts here as it does in
    // shellImport.
    QElapsedTimer timer;
    timer.start();
    sqlite3 *db = nullptr;
    // The key has to be set right after the open, before a statement touches the file; otherwise
    // the database would be made unencrypted.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        sqlite3_key(db, kKey.constData(), int(kKey.size())) != SQLITE_OK)
        return -1;
    QString error;
    double seconds = -1;
    if (RegisterSheetModule(db, &error) && exec(db, "CREATE TABLE t(a, b, c, d, e)")) {
        // Attaching comes after the module is registered on this connection. The object lives in
        // this inner block, so it is gone before sqlite3_close below.
        SheetAttachment source;
        if (source.attach(db, csv, {}, false, &error)) {
            // SELECT * must yield exactly the five columns of t, or SQLite rejects the statement.
            const QByteArray sql = (QStringLiteral("INSERT INTO t SELECT * FROM ") + source.tableName()).toUtf8();
            // With no transaction open, this statement is one by itself: it has committed when
            // exec returns, so the time taken below includes writing the rows out.
            if (exec(db, sql.constData())) {
                *rowsImported = sqlite3_changes(db);
                seconds = timer.elapsed() / 1000.0;
            }
        } else {
            std::fprintf(stderr, "%s\n", qPrintable(error));
        }
    }
    sqlite3_close(db);
    return seconds;
}

// Seconds for the same import by the sqlcipher shell, process start included, or a negative number
// when the shell is missing or fails.
double shellImport(const QString &csv, const QString &database)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty())
        return -1;
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    process.start(shell, {database});
    if (!process.waitForStarted())
        return -1;
    // The key comes before anything that touches the database. t is created ahead of .import
    // because the shell would otherwise take the first CSV line as column names, and this file has
    // no header.
    const QString script =
        QStringLiteral("PRAGMA key = '%1';\nCREATE TABLE t(a, b, c, d, e);\n.mode csv\n.import %2 t\n")
            .arg(QString::fromLatin1(kKey), csv);
    process.write(script.toUtf8());
    // End of input is what makes the shell quit; with the channel left open, the unlimited wait
    // below would not return.
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "sqlcipher failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed() / 1000.0;
}

// Returns -1 when the table can't be read. sqlite3_key doesn't test the key, so a wrong one shows
// up only when the statement is prepared or stepped.
qint64 countRows(const QString &database)
{
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_key(db, kKey.constData(), int(kKey.size())) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        // Must come before the close, which SQLite refuses while a statement is open. A null
        // statement from a failed prepare is allowed.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// Seconds from opening the workbook to its last row, measured inside the process as openpyxlRead
// does. rowsRead is set only on success.
double readXlsx(const QString &path, qint64 *rowsRead)
{
    QElapsedTimer timer;
    timer.start();
    QString error;
    const auto table = SheetTable::open(path, {}, true, &error);
    // One null check covers both a table that didn't open and a cursor that wasn't made. The table
    // is declared first and so outlives its cursor.
    const auto cursor = table ? table->rows(&error) : nullptr;
    if (!cursor) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return -1;
    }
    SheetRow row;
    qint64 count = 0;
    // Summing the sizes makes the loop ask for the text of each cell. The sum then enters the row
    // count through a test that adds 0, which gives it a use, so the work can't be dropped as dead
    // code.
    qint64 characters = 0;
    while (cursor->next(&row)) {
        ++count;
        for (int i = 0; i < row.size(); ++i)
            characters += row.cell(i).size();
    }
    // A false from next() ends the loop either way; this tells a broken read from the end of the
    // sheet.
    if (cursor->failed())
        return -1;
    *rowsRead = count + (characters < 0 ? 1 : 0);
    return timer.elapsed() / 1000.0;
}

// The interpreter prints two fields, the row count and its seconds. Starting Python and importing
// openpyxl fall outside its clock, and the header is taken off the count: 100 001 rows in the
// sheet give 100000.
double openpyxlRead(const QString &path, qint64 *rowsRead)
{
    // Timed inside the interpreter, from opening the workbook to its last row.
    const QString program = QStringLiteral("import sys, time, openpyxl\n"
                                           "start = time.monotonic()\n"
                                           "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                                           "count = 0\n"
                                           "for row in book.worksheets[0].iter_rows(values_only=True):\n"
                                           "    count += 1 + 0 * len(row)\n"
                                           "print(count - 1, time.monotonic() - start)\n");
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", process.readAllStandardError().constData());
        return -1;
    }
    const QList<QByteArray> parts = process.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return -1;
    *rowsRead = parts.at(0).toLongLong();
    return parts.at(1).toDouble();
}

constexpr int kRepeats = 3;

// Seconds a program takes to run to its end with its output thrown away, or
// a negative number when it fails.
double timeProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Goes straight to the null device, so the program doesn't have to wait for this process to
    // drain a pipe.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    return timer.elapsed() / 1000.0;
}

// The best of several timings.
struct Best {
    double seconds = -1;
    // The whole || expression is the condition of the ?:. Timings of 2.4, 2.1 and 2.6 leave 2.1,
    // and a negative one can't displace a figure already held.
    void add(double s) { seconds = seconds < 0 || (s >= 0 && s < seconds) ? s : seconds; }
};

// moyun-cli printing the CSV against Python's csv module reading and writing
// it, in turns.
bool compareCliWithPython(const QString &csv, qint64 rows)
{
    // Found relative to this executable, so moyun-cli must be in the bin directory next to the one
    // this program runs from.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/moyun-cli");
    const QString copy = QStringLiteral("import csv, sys\n"
                                        "reader = csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))\n"
                                        "writer = csv.writer(sys.stdout)\n"
                                        "for row in reader:\n"
                                        "    writer.writerow(row)\n");
    Best ours;
    Best python;
    std::printf("CSV, %lld rows, printed in full (best of %d turns):\n", rows, kRepeats);
    // Taking turns spreads a slow spell of the machine over both sides.
    for (int turn = 1; turn <= kRepeats; ++turn) {
        const double a = timeProgram(cli, {QStringLiteral("sheet"), csv});
        const double b = timeProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), copy, csv});
        // One failed run ends the comparison, so the figures divided below both come from complete
        // runs.
        if (a < 0 || b < 0)
            return false;
        std::printf("  turn %d: moyun-cli sheet %.2f s, python csv %.2f s\n", turn, a, b);
        ours.add(a);
        python.add(b);
    }
    std::printf("  moyun-cli sheet                  %7.2f s\n", ours.seconds);
    std::printf("  python3 csv reader + writer      %7.2f s\n", python.seconds);
    std::printf("  ratio moyun-cli / python         %7.2f   (goal <= 1.00)\n", ours.seconds / python.seconds);
    return true;
}

} // namespace

// One executable plays four parts. Without a mode word it is the parent, which starts itself again
// with --write, --import or --read; the last two hand their figures back as one line on stdout.
// The exit code tells of failures only: a missed goal is just printed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 5 && arguments.at(0) == QLatin1String("--write"))
        return writeCsv(arguments.at(1), arguments.at(2).toInt()) && writeXlsx(arguments.at(3), arguments.at(4).toInt())
                   ? 0
                   : 1;
    if (arguments.size() == 2 && arguments.at(0) == QLatin1String("--read")) {
        qint64 count = 0;
        const double seconds = readXlsx(arguments.at(1), &count);
        // Three fields separated by single spaces, which the parent splits and counts; their order
        // has to match the reading end.
        std::printf("%.3f %lld %ld\n", seconds, count, peakKilobytes());
        return seconds < 0 ? 1 : 0;
    }
    if (arguments.size() == 3 && arguments.at(0) == QLatin1String("--import")) {
        // Must be read ahead of the import, as a high-water mark taken later couldn't show what
        // the process started with.
        const long before = peakKilobytes();
        qint64 imported = 0;
        const double seconds = moduleImport(arguments.at(1), arguments.at(2), &imported);
        std::printf("%.3f %lld %ld %ld\n", seconds, imported, before, peakKilobytes());
        return seconds < 0 ? 1 : 0;
    }
    int rows = 1000000;
    int xlsxRows = 100000;
    QString keep;
    // Options come in pairs of name and value: an unknown name is skipped with its value, and a
    // last word without a partner is ignored.
    for (int i = 0; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QLatin1String("--rows"))
            rows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--xlsx-rows"))
            xlsxRows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--keep"))
            keep = arguments.at(i + 1);
    }
    // Deleted with its contents when main returns. With --keep the files go to the given directory
    // instead and stay; nothing here creates that directory.
    QTemporaryDir scratch;
    const QString dir = keep.isEmpty() ? scratch.path() : keep;
    const QString csv = dir + QStringLiteral("/numbers.csv");
    const QString xlsx = dir + QStringLiteral("/contacts.xlsx");
    // With --keep, a database from an earlier run already has t, and CREATE TABLE would fail on
    // it.
    QFile::remove(dir + QStringLiteral("/module.db"));
    QFile::remove(dir + QStringLiteral("/shell.db"));

    std::printf("writing a %d-row CSV and a %d-row xlsx ...\n", rows, xlsxRows);
    std::fflush(stdout);
    // Written by a child process too, so that this process stays small: a
    // child starts with its parent's peak memory as its own.
    if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--write"), csv, QString::number(rows), xlsx,
                                                      QString::number(xlsxRows)}) != 0) {
        std::fprintf(stderr, "cannot write the input files\n");
        return 1;
    }
    // The import runs in a child process of its own, so that its peak memory
    // is the import's alone.
    QProcess child;
    child.start(app.applicationFilePath(), {QStringLiteral("--import"), csv, dir + QStringLiteral("/module.db")});
    child.waitForFinished(-1);
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    // The field count also catches a child that didn't start or died before printing.
    if (child.exitCode() != 0 || figures.size() != 4) {
        std::fprintf(stderr, "import failed: %s\n", child.readAllStandardError().constData());
        return 1;
    }
    const double module = figures.at(0).toDouble();
    const qint64 imported = figures.at(1).toLongLong();
    const long before = figures.at(2).toLong();
    const long peak = figures.at(3).toLong();
    const double shell = shellImport(csv, dir + QStringLiteral("/shell.db"));
    if (module < 0 || shell < 0)
        return 1;
    std::printf("CSV, %lld rows, %.1f MB, into an encrypted table:\n", imported, QFile(csv).size() / 1e6);
    std::printf("  sheet module INSERT ... SELECT  %7.2f s\n", module);
    std::printf("  sqlcipher shell .import          %7.2f s\n", shell);
    std::printf("  ratio module / shell             %7.2f   (goal <= 1.20)\n", module / shell);
    std::printf("  peak memory of the import        %7.1f MB (goal < 100; %.1f MB before it began)\n", peak / 1024.0,
                before / 1024.0);

    // The time ratio means little unless both sides stored the same rows. A difference is printed
    // and the run goes on; -1 means the shell's database couldn't be read.
    const qint64 shellRows = countRows(dir + QStringLiteral("/shell.db"));
    if (shellRows != imported)
        std::printf("  (the shell imported %lld rows)\n", shellRows);

    Best reader;
    Best openpyxl;
    qint64 ourRows = 0;
    qint64 theirRows = 0;
    long readerPeak = 0;
    std::printf("xlsx, %d rows of 10 columns, read in full (best of %d turns):\n", xlsxRows, kRepeats);
    for (int turn = 1; turn <= kRepeats; ++turn) {
        // A new process per turn, so one turn's memory peak doesn't carry into the next.
        QProcess reading;
        reading.start(app.applicationFilePath(), {QStringLiteral("--read"), xlsx});
        reading.waitForFinished(-1);
        const QList<QByteArray> read = reading.readAllStandardOutput().trimmed().split(' ');
        const double theirs = openpyxlRead(xlsx, &theirRows);
        if (reading.exitCode() != 0 || read.size() != 3 || theirs < 0)
            return 1;
        // The child's own clock, not the life of its process, to match the way openpyxl is timed.
        const double ours = read.at(0).toDouble();
        ourRows = read.at(1).toLongLong();
        readerPeak = std::max(readerPeak, read.at(2).toLong());
        std::printf("  turn %d: sheet reader %.2f s, openpyxl %.2f s\n", turn, ours, theirs);
        reader.add(ours);
        openpyxl.add(theirs);
    }
    std::printf("  rows read: %lld (openpyxl: %lld)\n", ourRows, theirRows);
    std::printf("  sheet reader                     %7.2f s (peak memory %.1f MB)\n", reader.seconds,
                readerPeak / 1024.0);
    std::printf("  openpyxl read-only               %7.2f s\n", openpyxl.seconds);
    // Turned the other way round from the CSV ratios, so larger is better: 12 s against 1 s gives
    // 12.0.
    std::printf("  ratio openpyxl / reader          %7.1f   (goal >= 10)\n", openpyxl.seconds / reader.seconds);

    if (!compareCliWithPython(csv, imported))
        return 1;
    return 0;
}
