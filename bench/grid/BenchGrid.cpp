// The grids at real sizes: a contact book of a million contacts in 200
// groups and a sent box of a million pages, each shown in a real grid
// (offscreen), against the sqlcipher shell running the same statements on
// the same file in the same run.
//
//   bench_grid [rows]     (default 1000000; KEEP=1 keeps the database file,
//                          whose folder is printed first)
//
// Figures: the time to the first painted page of the grid, a sort by two
// columns (beside the shell's ORDER BY of the same statement), a scroll step
// to anywhere in the result, 全选 + 反选, deleting 10 000 selected rows in one
// transaction, and the process's peak memory while the grids are used.

#include "app/AppDatabase.h"
#include "app/Schema.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "platform/db/Database.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"
#include "sending/Mailboxes.h"
#include "sending/ui/SmsManagePage.h"

#include "../common/BenchContacts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace bench;

// exercise() takes one row in fifty, so this many rows need a result of 500 000; a result of 1000
// rows yields only 20 keys.
constexpr int kDeleted = 10000;

// Returns the number that follows a field name in the process status: from a line such as "VmHWM:
// 123456 kB" the prefix is cut, the padding trimmed and the part before the next space read,
// giving 123456. The name is matched as a prefix and must include its colon. The result is -1 when
// the file cannot be opened or no line matches.
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the peak-memory mark afresh (Linux: "5" to clear_refs).
void resetPeak()
{
    // The kernel sets the mark back to the memory resident now, not to zero, so what is still held
    // from earlier steps counts in the next peak. If the file cannot be opened the old mark stays.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void fillSentBox(Database &db, int rows)
{
    // A fixed seed, so that runs with the same row count draw the same sequence and their figures
    // can be compared.
    std::mt19937 random(12);
    // One transaction around all the inserts; otherwise SQLite would commit each row by itself,
    // and filling a million rows would take far longer.
    Transaction transaction(db);
    Statement insert = db.prepare(
        QStringLiteral("INSERT INTO MYN_SentBox (ArticleCount, MobilePhone, ClientName, SmsContent, SendTime, "
                       "ViceTableSign) VALUES (?,?,?,?,?,?)"));
    QDateTime when(QDate(2016, 3, 1), QTime(9, 0));
    for (int i = 0; i < rows; ++i) {
        // SQLite accepts new bindings on a statement that has been stepped only after a reset.
        insert.reset();
        const QString name = chineseName(random);
        // Moves on by 0 to 239 seconds, so neighbouring pages may share a time. At 119.5 seconds
        // on average, a million rows span about 1383 days.
        when = when.addSecs(random() % 240);
        insert.bind(1, int(random() % 3 + 1));
        insert.bind(2, mobile(random));
        insert.bind(3, name);
        insert.bind(4,
                    QStringLiteral("尊敬的%1您好，%2将于%3月%4日举办新品发布会，诚邀您光临指导。回复TD退订")
                        .arg(name, QString::fromUtf8(pick(random, kBrands)) + QString::fromUtf8(pick(random, kTrades)))
                        .arg(random() % 12 + 1)
                        .arg(random() % 28 + 1));
        insert.bind(5, DbDateTimeText(when));
        insert.bindNull(6);
        insert.exec();
    }
    transaction.commit();
}

// repaint() draws before it returns, whereas update() would only queue the work and leave it
// outside the measured time. It does nothing on a hidden widget, so the view must have been shown
// first.
void paint(QTableView &view)
{
    view.viewport()->repaint();
}

// Times are held in seconds and turned into milliseconds only by print(); the peak is in kB. A
// stands for the ascending sort by the first field, B for the descending sort by the second.
struct GridFigures {
    double firstPage = 0, sortA = 0, sortB = 0, shellA = 0, shellB = 0, shellKeysA = 0, shellKeysB = 0;
    double scrollMedian = 0, scrollMax = 0, selectAll = 0, invert = 0, deleted = 0;
    long peakKb = 0;
};

// Sorts, scrolls, selects and deletes on a grid that shows its first page.
void exercise(QTableView &view, WindowedTableModel &model, Database &db, const QString &table, const Shell &shell,
              const QString &sql, const QString &fieldA, const QString &fieldB, GridFigures *figures)
{
    figures->sortA = time([&] {
        model.setSortText(fieldA + QStringLiteral(" ASC"));
        paint(view);
    });
    figures->sortB = time([&] {
        model.setSortText(fieldB + QStringLiteral(" DESC"));
        paint(view);
    });
    // The ORDER BY is appended as plain text, so the statement passed in must not end in an ORDER
    // BY of its own.
    figures->shellA = shell.net(sql + QStringLiteral(" ORDER BY ") + fieldA);
    figures->shellB = shell.net(sql + QStringLiteral(" ORDER BY ") + fieldB + QStringLiteral(" DESC"));
    // Orders the same rows but outputs only their ID, which separates the cost of sorting from
    // that of reading and printing whole rows.
    figures->shellKeysA = shell.net(QStringLiteral("SELECT ID FROM (") + sql + QStringLiteral(") ORDER BY ") + fieldA);
    figures->shellKeysB = shell.net(QStringLiteral("SELECT ID FROM (") + sql + QStringLiteral(") ORDER BY ") + fieldB +
                                    QStringLiteral(" DESC"));

    std::mt19937 random(7);
    QScrollBar *bar = view.verticalScrollBar();
    std::vector<double> steps;
    for (int i = 0; i < 40; ++i) {
        const int to = std::uniform_int_distribution<int>(0, bar->maximum())(random);
        // Positions are drawn evenly over the whole scroll range, so successive steps mostly land
        // far apart and rows fetched for one step seldom help the next.
        steps.push_back(time([&] {
            bar->setValue(to);
            paint(view);
        }));
    }
    std::sort(steps.begin(), steps.end());
    // With 40 sorted steps this is index 20, the upper of the two middle values.
    figures->scrollMedian = steps[steps.size() / 2];
    figures->scrollMax = steps.back();

    // Timed inside the outer measurement, so that the painting share can be printed as the
    // difference of the two.
    double selecting = 0;
    figures->selectAll = time([&] {
        selecting = time([&] { SelectAllRows(&view); });
        paint(view);
    });
    std::printf("  (全选: selecting %.1f ms, painting %.1f ms)\n", selecting * 1000,
                (figures->selectAll - selecting) * 1000);
    figures->invert = time([&] {
        InvertRowSelection(&view);
        paint(view);
    });

    // 10 000 selected rows: every 50th row of the first 500 000 shown.
    QItemSelection scattered;
    // Each range covers one row across all columns, so that it counts as a whole selected row. The
    // second condition ends the loop early on a short result.
    for (int row = 0; row < kDeleted * 50 && row < model.rowCount(); row += 50)
        scattered.append(QItemSelectionRange(model.index(row, 0), model.index(row, model.columnCount() - 1)));
    // The ranges are gathered first and applied in one call, so the view handles one selection
    // change instead of thousands; ClearAndSelect drops whatever the steps above left selected.
    view.selectionModel()->select(scattered, QItemSelectionModel::ClearAndSelect);
    figures->deleted = time([&] {
        // The keys are read while the selection still matches the rows. The model drops them only
        // after the commit, so the grid never loses rows that are still in the table.
        const std::vector<qint64> keys = SelectedKeys(&view);
        Transaction transaction(db);
        Statement remove = db.prepare(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ID = ?"));
        for (const qint64 key : keys) {
            remove.reset();
            remove.bind(1, key);
            remove.exec();
        }
        transaction.commit();
        model.removeKeys(keys);
        paint(view);
    });
    // Read last, so the peak covers everything since resetPeak(): opening, first page, sorts,
    // scrolling, selection and deletion.
    figures->peakKb = statusKb("VmHWM:");
}

void print(const char *what, const GridFigures &f, double shellFirst, const QString &fieldA, const QString &fieldB,
           int rows)
{
    std::printf("%s (%d rows)\n", what, rows);
    std::printf("  first painted page      %8.3f s   (goal <= 0.3 s; shell, whole statement to /dev/null: %.3f s)\n",
                f.firstPage, shellFirst);
    // The lower bound on the divisor keeps the ratio finite when the shell's figure is zero. A
    // grid sort of 1.2 s against 1.0 s in the shell prints 1.20 x.
    std::printf("  sort by %-14s  %8.3f s   shell ORDER BY %.3f s -> %.2f x (goal <= 1.3 x); shell keys only %.3f s\n",
                qPrintable(fieldA), f.sortA, f.shellA, f.sortA / std::max(f.shellA, 1e-9), f.shellKeysA);
    std::printf("  sort by %-14s  %8.3f s   shell ORDER BY %.3f s -> %.2f x (goal <= 1.3 x); shell keys only %.3f s\n",
                qPrintable(fieldB + QStringLiteral(" DESC")), f.sortB, f.shellB, f.sortB / std::max(f.shellB, 1e-9),
                f.shellKeysB);
    std::printf("  scroll step anywhere    %8.1f ms  median, %.1f ms worst of 40 (goal <= 16 ms)\n",
                f.scrollMedian * 1000, f.scrollMax * 1000);
    std::printf("  全选                    %8.1f ms\n", f.selectAll * 1000);
    std::printf("  反选                    %8.1f ms\n", f.invert * 1000);
    std::printf("  delete %d selected   %8.3f s   (one transaction, grid updated)\n", kDeleted, f.deleted);
    std::printf("  peak RSS                %8.1f MB  (goal <= 300 MB)\n", double(f.peakKb) / 1024);
}

} // namespace

// Fills one database file, then measures the two grids on it in turn, each in a block of its own
// so that the first grid and its connection are gone before the second starts. The deletions of
// the two blocks touch different tables.
int main(int argc, char **argv)
{
    // Must precede QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number converts to 0, so it runs with 1000 rows, as does any smaller
    // count.
    const int rows = argc > 1 ? std::max(QString::fromLocal8Bit(argv[1]).toInt(), 1000) : 1000000;
    QTemporaryDir dir;
    // Any non-empty value keeps the folder, even KEEP=0.
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("KEEP"));
    std::printf("%s\n", qPrintable(dir.path()));
    const QString file = dir.filePath(QStringLiteral("MoYun.mdb"));
    Shell shell{
        QStandardPaths::findExecutable(QStringLiteral("sqlcipher")), file,
        QStringLiteral("PRAGMA key = %1;\n").arg(Database::quoteLiteral(QString::fromUtf8(AppDatabase::key())))};
    // Checked before the tables are filled, so that a missing shell ends the run at once.
    if (shell.program.isEmpty()) {
        std::fprintf(stderr, "bench_grid: the sqlcipher shell is not installed\n");
        return 1;
    }

    // Declared outside the block because the contact statement below is built from these IDs.
    std::vector<qint64> groupIds;
    {
        Database db;
        QString error;
        if (!db.open(file, AppDatabase::key(), Database::OpenMode::CreateIfMissing, &error)) {
            std::fprintf(stderr, "bench_grid: %s\n", qPrintable(error));
            return 1;
        }
        db.exec(Schema::tablesSql());
        UpgradeDataVersion(db);
        const double contacts = time([&] { fillContacts(db, rows, &groupIds); });
        const double sent = time([&] { fillSentBox(db, rows); });
        std::printf("filled %d contacts in %d groups (%.1f s) and %d sent pages (%.1f s), file %.0f MB\n", rows,
                    kGroups, contacts, rows, sent, double(QFileInfo(file).size()) / 1e6);
    }

    // The contact grid: the root with its subgroups, as the contact page asks.
    QStringList ids{QStringLiteral("0")};
    // With group IDs 5 and 6 the list becomes 0,5,6,-1.
    for (const qint64 id : groupIds)
        ids << QString::number(id);
    ids << QStringLiteral("-1");
    const QString contactSql = QStringLiteral("select * from MYN_ClientInfo where GroupID in (") +
                               ids.join(QLatin1Char(',')) + QLatin1Char(')');
    {
        resetPeak();
        Database db;
        db.open(file, AppDatabase::key());
        UpgradeDataVersion(db);
        WindowedTableModel model;
        model.setColumns({{QStringLiteral("ClientName"), QStringLiteral("客户姓名"), 145, Qt::AlignCenter},
                          {QStringLiteral("MobilePhone"), QStringLiteral("手机"), 145, Qt::AlignCenter},
                          {QStringLiteral("TelPhone"), QStringLiteral("电话"), 145, Qt::AlignCenter},
                          {QStringLiteral("CompanyName"), QStringLiteral("公司"), 145, Qt::AlignCenter},
                          {QStringLiteral("Birthday"), QStringLiteral("生日"), 145, Qt::AlignCenter}});
        QTableView view;
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setModel(&model);
        view.resize(1000, 700);
        view.show();
        // Lets the window finish showing and laying out while the grid is empty, so the first-page
        // time holds only the query and the painting.
        QApplication::processEvents();
        GridFigures figures;
        double keys = 0;
        figures.firstPage = time([&] {
            keys = time([&] { model.setQuery(db, contactSql); });
            paint(view);
        });
        std::printf("contact grid: the result's keys read in %.3f s, first page painted %.3f s later\n", keys,
                    figures.firstPage - keys);
        const double shellFirst = shell.net(contactSql);
        exercise(view, model, db, QStringLiteral("MYN_ClientInfo"), shell, contactSql, QStringLiteral("ClientName"),
                 QStringLiteral("Birthday"), &figures);
        print("contact grid, root with subgroups", figures, shellFirst, QStringLiteral("ClientName"),
              QStringLiteral("Birthday"), rows);
    }

    // The sent box on the message page of the main window.
    {
        resetPeak();
        // Has to be set before OpenDatabase(), so that the application's own data module works on
        // the file filled above.
        qputenv("MOYUN_HOME", QFile::encodeName(dir.path()));
        qputenv("MOYUN_GATEWAY", "127.0.0.1:9");
        DialogScript::enable();
        TDMMYN dm;
        if (!dm.OpenDatabase()) {
            std::fprintf(stderr, "bench_grid: the data module cannot open %s\n", qPrintable(file));
            return 1;
        }
        TFrmMain window;
        // The cast is unchecked and relies on the factory building a SmsManagePage; the page is
        // needed for its model, which exercise() sorts and trims.
        auto *page = static_cast<SmsManagePage *>(CreateSmsManagePage(window));
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("MainPageControl"));
        // The grid's page must be the current tab, or its view stays hidden and paint() draws
        // nothing.
        pages->setCurrentIndex(1);
        QApplication::processEvents();
        QTableView &view = *window.boxGrid();
        // Uses the enum value as the child index, so the boxes under the first top-level node must
        // stand in the order of Box.
        QTreeWidgetItem *sentNode = window.boxTree()->topLevelItem(0)->child(int(Box::Sent));
        GridFigures figures;
        // Selecting the tree node is what loads the box, so this time includes the application's
        // own handling of the click as well as the query.
        figures.firstPage = time([&] {
            window.boxTree()->setCurrentItem(sentNode);
            paint(view);
        });
        const QString sentSql = ShowBoxSql(Box::Sent);
        const double shellFirst = shell.net(sentSql);
        // The shell's ORDER BY replaces the box's own.
        const QString sentBase = QStringLiteral("select * from MYN_SentBox");
        exercise(view, page->model(), dm.ADOConnection(), QStringLiteral("MYN_SentBox"), shell, sentBase,
                 QStringLiteral("ClientName"), QStringLiteral("SendTime"), &figures);
        print("message page, sent box", figures, shellFirst, QStringLiteral("ClientName"), QStringLiteral("SendTime"),
              rows);
    }
    return 0;
}
