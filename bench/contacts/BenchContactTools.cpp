// The contact book's quick search and duplicate filter at real size: a
// million contacts in 200 groups, a tenth of them sharing their mobile
// number with an earlier one, against the sqlcipher shell running the same
// statements on the same file in the same run (the program's values bound
// as parameters are written into the shell's statements as literals).
//
//   bench_contacts [rows]   (default 1000000; KEEP=1 keeps the database file,
//                            whose folder is printed first)
//
// Figures: the quick search as the grid runs it (the keys of every contact
// found) and its count, for a text found in many contacts and for one found
// in none (every column of every row is compared); the duplicate filter's
// count and its delete, each on its own copy of the file. The shell gets
// the program's connection settings (cache size, synchronous=NORMAL).

#include "app/AppDatabase.h"
#include "app/Schema.h"
#include "contacts/BulkEdits.h"
#include "contacts/ClientSearch.h"
#include "platform/db/Database.h"
#include "platform/db/WindowedTableModel.h"

#include "../common/BenchContacts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace bench;

namespace {

const char *const kShellSettings = "PRAGMA cache_size = -32768;\nPRAGMA synchronous = NORMAL;\n";

bool openDatabase(Database &db, const QString &file, Database::OpenMode mode = Database::OpenMode::Existing)
{
    QString error;
    if (!db.open(file, AppDatabase::key(), mode, &error)) {
        std::fprintf(stderr, "bench_contacts: %s\n", qPrintable(error));
        return false;
    }
    db.useWriteAheadLog();
    return true;
}

// The statement with its bound values written as literals, for the shell.
QString withLiterals(QString sql, const QVariantList &values)
{
    for (int i = int(values.size()); i >= 1; --i) {
        const QVariant &value = values.at(i - 1);
        const QString literal =
            value.typeId() == QMetaType::QString ? Database::quoteLiteral(value.toString()) : value.toString();
        sql.replace(QLatin1Char('?') + QString::number(i), literal);
    }
    return sql;
}

void ratio(const char *what, double ours, double shell)
{
    std::printf("  %-34s %8.3f s   shell %8.3f s -> %.2f x (goal <= 1.2 x)\n", what, ours, shell,
                ours / std::max(shell, 1e-9));
}

void benchSearch(Database &db, const Shell &shell, const QString &text)
{
    const ClientSearch search = *ClientSearch::forText(text);
    WindowedTableModel model;
    const double keys = time([&] { model.setQuery(db, search.selectSql(), search.values()); });
    qint64 found = 0;
    const double count = time([&] { found = search.count(db); });
    const QString sql = withLiterals(search.selectSql(), search.values());
    const double shellKeys = shell.net(QStringLiteral("SELECT ID FROM (") + sql + QLatin1Char(')'));
    const double shellCount = shell.net(withLiterals(search.countSql(), search.values()));
    const double shellRows = shell.net(sql);
    std::printf("quick search for \"%s\" at the root: %d contacts in the grid, %lld counted\n", qPrintable(text),
                model.rowCount(), found);
    ratio("the grid's keys", keys, shellKeys);
    ratio("count", count, shellCount);
    std::printf("  (shell, whole rows to /dev/null: %.3f s)\n", shellRows);
}

void benchFilter(const QString &ours, const QString &theirs, const Shell &shell)
{
    const QString column = QStringLiteral("MobilePhone");
    Database db;
    if (!openDatabase(db, ours))
        return;
    qint64 counted = 0;
    int deleted = 0;
    const double count = time([&] { counted = CountDuplicates(db, column, KeepRecord::Last); });
    const double remove = time([&] { deleted = DeleteDuplicates(db, column, KeepRecord::Last); });
    const qint64 left = db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toLongLong();
    db.close();
    Shell other = shell;
    other.file = theirs;
    const double shellCount = other.net(DuplicateCountSql(column, KeepRecord::Last));
    const double shellDelete = other.net(DuplicateDeleteSql(column, KeepRecord::Last));
    Database check;
    qint64 shellLeft = -1;
    if (openDatabase(check, theirs))
        shellLeft = check.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toLongLong();
    std::printf("duplicate filter on %s, keeping the last: %lld counted, %d deleted, %lld left (shell: %lld left)\n",
                qPrintable(column), counted, deleted, left, shellLeft);
    ratio("count (the question)", count, shellCount);
    ratio("delete", remove, shellDelete);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 1000) : 1000000;
    QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    std::printf("%s\n", qPrintable(dir.path()));
    const QString file = dir.filePath(QStringLiteral("MoYun.mdb"));
    Shell shell{
        QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), file,
        QStringLiteral("PRAGMA key = %1;\n").arg(Database::quoteLiteral(QString::fromUtf8(AppDatabase::key()))) +
            QString::fromLatin1(kShellSettings)};
    if (shell.program.isEmpty()) {
        std::fprintf(stderr, "bench_contacts: the sqlcipher shell is not installed\n");
        return 1;
    }
    {
        Database db;
        if (!openDatabase(db, file, Database::OpenMode::CreateIfMissing))
            return 1;
        db.exec(Schema::tablesSql());
        UpgradeDataVersion(db);
        std::vector<qint64> groupIds;
        const double filled = time([&] { fillContacts(db, rows, &groupIds, 0.1); });
        const qint64 numbers =
            db.queryValue(QStringLiteral("SELECT count(DISTINCT MobilePhone) FROM MYN_ClientInfo")).toLongLong();
        std::printf("filled %d contacts in %d groups (%.1f s), %lld distinct mobile numbers, file %.0f MB\n", rows,
                    kGroups, filled, numbers, double(QFileInfo(file).size()) / 1e6);
    }
    {
        // A connection opened on the written file, as the program's.
        Database db;
        if (!openDatabase(db, file))
            return 1;
        // Many found, and none (the worst case: every column of every row compared).
        benchSearch(db, shell, QStringLiteral("华信"));
        benchSearch(db, shell, QStringLiteral("没有这个人"));
    }
    // Each delete on its own copy of the same book (the file is whole once
    // its last connection closed).
    const QString ours = dir.filePath(QStringLiteral("ours.mdb"));
    const QString theirs = dir.filePath(QStringLiteral("shell.mdb"));
    if (!QFile::copy(file, ours) || !QFile::copy(file, theirs)) {
        std::fprintf(stderr, "bench_contacts: cannot copy %s\n", qPrintable(file));
        return 1;
    }
    benchFilter(ours, theirs, shell);
    return 0;
}
