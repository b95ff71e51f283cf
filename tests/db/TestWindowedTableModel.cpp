// The grids' windowed model: the result's keys in query or sort order, values
// read in pages into a bounded cache, sorting in the engine in the grids'
// order, shown columns, removal by key; and the row selection helpers on a
// large result.

#include "platform/db/Database.h"
#include "platform/db/GridOrder.h"
#include "platform/db/WindowedTableModel.h"
#include "platform/ui/GridSelection.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <random>

namespace {

// A list of UTF-8 literals (the project forbids implicit conversions).
QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

constexpr int kBigRows = 200000;

// The value rows of the large table hold, so any row read can be checked.
QString bigName(qint64 id)
{
    return QStringLiteral("客户%1").arg(id);
}

} // namespace

class TestWindowedTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheQuery();
    void sortsTheWholeResult_data();
    void sortsTheWholeResult();
    void sortTextIsCheckedAndCleared();
    void sortIsStableAndNullsComeFirst();
    void compareDbValues_data();
    void compareDbValues();
    void engineOrderAgreesWithCompareDbValues();
    void refreshKeepsSortButNewQueryDoesNot();
    void statementEndingsAndBoundValues();
    void failedQueryLeavesTheModelClosed();
    void shownColumns();
    void pagesAcrossTheCacheBounds();
    void sortsALargeResult();
    void removesRowsByKey();
    void removesManyScatteredRows();
    void selectionHelpersOnALargeResult();
    void selectedKeysOfScatteredRuns();
    void columnWidthsSurviveSortsAndQueries();

private:
    QStringList names(const WindowedTableModel &model) const;

    Database m_db;
};

void TestWindowedTableModel::initTestCase()
{
    QString error;
    QVERIFY2(m_db.open(QStringLiteral(":memory:"), QByteArray(), Database::OpenMode::CreateIfMissing, &error),
             qPrintable(error));
    m_db.exec(QStringLiteral("CREATE TABLE C (ID INTEGER PRIMARY KEY, ClientName TEXT, GroupID INTEGER, Birthday DATE, "
                             "CustomFieldBL0 BOOLEAN DEFAULT 0, MobilePhone TEXT);"
                             "INSERT INTO C VALUES (1, '  zhang  ', 10, '1980-05-01', 1, '13800138000');"
                             "INSERT INTO C VALUES (2, 'Li', 2, NULL, 0, '13900139000');"
                             "INSERT INTO C VALUES (3, 'wang', 2, '1975-01-20', -1, '13800138000');"
                             "INSERT INTO C VALUES (4, 'Zhao', 100, '1990-12-31', 0, NULL);"));
    // Chinese names: pinyin order differs from the characters' code order
    // (张 5F20 < 李 674E < 王 738B < 赵 8D75 < 阿 963F).
    m_db.exec(QStringLiteral("CREATE TABLE Z (ID INTEGER PRIMARY KEY, ClientName TEXT);"
                             "INSERT INTO Z VALUES (1, '张三'), (2, '李四'), (3, '王五'), (4, '赵六'), (5, '阿七'),"
                             " (6, NULL), (7, ' 李明');"));
    // The large table: one statement in one transaction.
    Transaction transaction(m_db);
    m_db.exec(QStringLiteral("CREATE TABLE Big (ID INTEGER PRIMARY KEY, Name TEXT, Num INTEGER, Flag BOOLEAN);"
                             "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                             "INSERT INTO Big SELECT x, '客户' || x, (x * 7919) % 1000, x % 2 FROM n;")
                  .arg(kBigRows));
    transaction.commit();
}

QStringList TestWindowedTableModel::names(const WindowedTableModel &model) const
{
    QStringList result;
    const int column = model.columnOfField(QStringLiteral("ClientName"));
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, column)).toString();
    return result;
}

void TestWindowedTableModel::showsTheQuery()
{
    WindowedTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!model.isOpen());
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID >= ? ORDER BY ID"), {2});
    QVERIFY(model.isOpen());
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(names(model), utf8List({"zhang", "Li", "wang", "Zhao"})); // trimmed for display
    QCOMPARE(model.value(0, QStringLiteral("clientname")).toString(), QStringLiteral("  zhang  "));
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toLongLong(), 1);
    QCOMPARE(model.key(2), 3);
    QCOMPARE(model.rowOfKey(4), 3);
    QCOMPARE(model.rowOfKey(99), -1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ClientName"));
    QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("客户姓名")));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户姓名"));
    QCOMPARE(model.fieldType(QStringLiteral("CustomFieldBL0")), QStringLiteral("BOOLEAN"));
    const int flag = model.columnOfField(QStringLiteral("CustomFieldBL0"));
    QCOMPARE(model.data(model.index(0, flag), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1, flag), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.data(model.index(2, flag), Qt::CheckStateRole).toInt(), int(Qt::Checked)); // -1 is true
    QCOMPARE(model.data(model.index(0, flag)), QVariant());                                   // no text
    QCOMPARE(model.data(model.index(3, model.columnOfField(QStringLiteral("MobilePhone")))).toString(), QString());
}

void TestWindowedTableModel::sortsTheWholeResult_data()
{
    // Fields of the key's table are sorted from a scan of the table; computed
    // fields by the engine. Both give the grids' order.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<QStringList>("expected");
    const QString c = QStringLiteral("SELECT * FROM C ORDER BY ID");
    const QString z = QStringLiteral("SELECT * FROM Z ORDER BY ID");
    const QString computed = QStringLiteral("SELECT ID, ClientName || '' AS ClientName, GroupID + 0 AS GroupID, "
                                            "Birthday || '' AS Birthday FROM C ORDER BY ID");
    const QString computedZ = QStringLiteral("SELECT ID, ClientName || '' AS ClientName FROM Z ORDER BY ID");
    QTest::newRow("text ASC, case ignored") << c << "ClientName ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("text DESC") << c << "ClientName DESC" << utf8List({"Zhao", "zhang", "wang", "Li"});
    QTest::newRow("numbers by value") << c << "GroupID ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("numbers DESC") << c << "groupid DESC" << utf8List({"Zhao", "zhang", "Li", "wang"});
    QTest::newRow("dates, NULL first") << c << "Birthday ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("dates DESC, NULL last") << c << "Birthday DESC" << utf8List({"Zhao", "zhang", "wang", "Li"});
    QTest::newRow("field alone is ASC") << c << "Birthday" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("empty is query order") << c << "" << utf8List({"zhang", "Li", "wang", "Zhao"});
    QTest::newRow("Chinese by pinyin") << z << "ClientName ASC"
                                       << utf8List({"", "阿七", "李明", "李四", "王五", "张三", "赵六"});
    QTest::newRow("Chinese by pinyin DESC")
        << z << "ClientName DESC" << utf8List({"赵六", "张三", "王五", "李四", "李明", "阿七", ""});
    QTest::newRow("computed text") << computed << "ClientName ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("computed numbers DESC") << computed << "GroupID DESC" << utf8List({"Zhao", "zhang", "Li", "wang"});
    QTest::newRow("computed dates, NULL first") << computed << "Birthday" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("computed Chinese DESC")
        << computedZ << "ClientName DESC" << utf8List({"赵六", "张三", "王五", "李四", "李明", "阿七", ""});
    QTest::newRow("a subset of the table") << QStringLiteral("SELECT * FROM Z WHERE ID IN (2, 4, 6, 7)")
                                           << "ClientName ASC" << utf8List({"", "李明", "李四", "赵六"});
}

void TestWindowedTableModel::sortsTheWholeResult()
{
    QFETCH(QString, sql);
    QFETCH(QString, sortText);
    QFETCH(QStringList, expected);
    WindowedTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(m_db, sql);
    names(model); // fills the cache in query order, which the sort must not reuse
    QVERIFY(model.setSortText(sortText));
    QCOMPARE(model.sortText(), sortText);
    QCOMPARE(names(model), expected);
}

void TestWindowedTableModel::sortTextIsCheckedAndCleared()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    QVERIFY(!model.setSortText(QStringLiteral("Nothing ASC")));
    QVERIFY(!model.setSortText(QStringLiteral("ClientName UP")));
    QVERIFY(!model.setSortText(QStringLiteral("ClientName) DESC; DROP TABLE C; --")));
    QCOMPARE(model.sortText(), QStringLiteral("ClientName DESC")); // a refused text changes nothing
    QVERIFY(model.sortDescending());
    model.sort(model.columnOfField(QStringLiteral("GroupID")), Qt::AscendingOrder);
    QCOMPARE(model.sortText(), QStringLiteral("GroupID ASC"));
    QCOMPARE(model.sortField(), QStringLiteral("GroupID"));
    QVERIFY(model.setSortText(QString()));
    QCOMPARE(model.sortField(), QString());
    QCOMPARE(names(model), utf8List({"zhang", "Li", "wang", "Zhao"}));
}

void TestWindowedTableModel::sortIsStableAndNullsComeFirst()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("MobilePhone ASC")));
    // NULL first; equal values keep key order (1 before 3) in both directions.
    QCOMPARE(names(model), utf8List({"Zhao", "zhang", "wang", "Li"}));
    QVERIFY(model.setSortText(QStringLiteral("MobilePhone DESC")));
    QCOMPARE(names(model), utf8List({"Li", "zhang", "wang", "Zhao"}));
}

void TestWindowedTableModel::compareDbValues_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("null = null") << QVariant() << QVariant() << 0;
    QTest::newRow("null first") << QVariant() << QVariant(QStringLiteral("a")) << -1;
    QTest::newRow("null before numbers") << QVariant(-5) << QVariant() << 1;
    QTest::newRow("numbers by value") << QVariant(9) << QVariant(10.5) << -1;
    QTest::newRow("numbers before texts") << QVariant(qint64(99)) << QVariant(QStringLiteral("1")) << -1;
    QTest::newRow("case ignored") << QVariant(QStringLiteral("abc")) << QVariant(QStringLiteral("ABC")) << 0;
    QTest::newRow("trimmed") << QVariant(QStringLiteral("  Li ")) << QVariant(QStringLiteral("li")) << 0;
    QTest::newRow("pinyin") << QVariant(QString::fromUtf8("张")) << QVariant(QString::fromUtf8("阿")) << 1;
    QTest::newRow("dates") << QVariant(QStringLiteral("1999-12-31")) << QVariant(QStringLiteral("2000-01-01")) << -1;
}

void TestWindowedTableModel::compareDbValues()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(int, expected);
    QCOMPARE(CompareDbValues(a, b), expected);
    QCOMPARE(CompareDbValues(b, a), -expected);
}

void TestWindowedTableModel::engineOrderAgreesWithCompareDbValues()
{
    // What the engine sorts and what the program compares in memory must
    // agree, or a grid and a list built from the same rows would differ.
    const QVariantList values{QString::fromUtf8("周杰"),
                              QStringLiteral("apple"),
                              QVariant(),
                              QStringLiteral("Apple "),
                              QString::fromUtf8("欧阳"),
                              42,
                              QStringLiteral("2001-02-03"),
                              QString::fromUtf8("ＡＢＣ"),
                              QStringLiteral("b"),
                              3.5,
                              QString::fromUtf8("重庆"),
                              QStringLiteral(" ")};
    m_db.exec(QStringLiteral("CREATE TEMP TABLE V (ID INTEGER PRIMARY KEY, X)"));
    for (const QVariant &value : values)
        m_db.execute(QStringLiteral("INSERT INTO V (X) VALUES (?)"), value);
    Statement statement = m_db.prepare(QStringLiteral("SELECT X FROM V ORDER BY GridOrder(X), ID"));
    QVariantList engine;
    while (statement.step())
        engine << statement.value(0);
    QVariantList memory = values;
    std::stable_sort(memory.begin(), memory.end(),
                     [](const QVariant &a, const QVariant &b) { return CompareDbValues(a, b) < 0; });
    QCOMPARE(engine.size(), memory.size());
    for (int i = 0; i < engine.size(); ++i)
        QCOMPARE(engine.at(i).toString(), memory.at(i).toString());
    m_db.exec(QStringLiteral("DROP TABLE V"));
}

void TestWindowedTableModel::refreshKeepsSortButNewQueryDoesNot()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID = ? ORDER BY ID"), {2});
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    m_db.exec(QStringLiteral("INSERT INTO C VALUES (5, 'Xu', 2, NULL, 0, '')"));
    QCOMPARE(model.rowCount(), 2); // the result as it was read
    model.refresh();
    QCOMPARE(names(model), utf8List({"Xu", "wang", "Li"}));
    QCOMPARE(model.sortText(), QStringLiteral("ClientName DESC"));
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID = ? ORDER BY ID"), {2});
    QCOMPARE(model.sortText(), QString());
    QCOMPARE(names(model), utf8List({"Li", "wang", "Xu"}));
    m_db.exec(QStringLiteral("DELETE FROM C WHERE ID = 5"));
}

void TestWindowedTableModel::statementEndingsAndBoundValues()
{
    WindowedTableModel model;
    // A value that would end a literal is bound, never written into the text;
    // the page reads bind their keys after the statement's own values.
    model.setQuery(m_db, QStringLiteral("SELECT ID, ClientName FROM C WHERE ClientName <> ? AND GroupID < ?;  "),
                   {QStringLiteral("x' OR 1=1 --"), 50});
    QCOMPARE(names(model), utf8List({"zhang", "Li", "wang"}));
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID = ?1 OR ID = ?1 -- a trailing comment"), {2});
    QCOMPARE(names(model), utf8List({"Li", "wang"}));
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    QCOMPARE(names(model), utf8List({"wang", "Li"}));
}

void TestWindowedTableModel::failedQueryLeavesTheModelClosed()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C"));
    QVERIFY_THROWS_EXCEPTION(DbError, model.setQuery(m_db, QStringLiteral("SELECT * FROM Nowhere")));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    // Without its key column a result cannot be windowed.
    QVERIFY_THROWS_EXCEPTION(DbError, model.setQuery(m_db, QStringLiteral("SELECT ClientName FROM C")));
    QVERIFY(!model.isOpen());
    model.setKeyField(QStringLiteral("GroupID"));
    model.setQuery(m_db, QStringLiteral("SELECT DISTINCT GroupID FROM C ORDER BY GroupID"));
    QCOMPARE(model.allKeys(), (std::vector<qint64>{2, 10, 100}));
}

void TestWindowedTableModel::shownColumns()
{
    WindowedTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setColumns({{QStringLiteral("MobilePhone"), QStringLiteral("手机"), 110, Qt::AlignCenter},
                      {QStringLiteral("CustomField1"), QStringLiteral("自定义1"), 80, {}}, // not in the result
                      {QStringLiteral("clientname"), QString(), 0, {}}});
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 4); // the query did not run again
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.fieldName(0), QStringLiteral("MobilePhone"));
    QCOMPARE(model.title(0), QStringLiteral("手机"));
    QCOMPARE(model.column(0).width, 110);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ClientName")); // the field's name
    QCOMPARE(model.data(model.index(0, 0), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignCenter);
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("13800138000"));
    QCOMPARE(model.columnOfField(QStringLiteral("GroupID")), -1);
    QCOMPARE(model.value(0, QStringLiteral("GroupID")).toInt(), 10); // unshown fields stay readable
    // The choice and its titles stay for the next result, as far as it has the fields.
    model.setTitle(1, QString::fromUtf8("客户姓名▲"));
    model.setQuery(m_db, QStringLiteral("SELECT ID, ClientName FROM C WHERE ID = ?"), {2});
    QCOMPARE(model.columnCount(), 1);
    QCOMPARE(model.title(0), QString::fromUtf8("客户姓名▲"));
    QCOMPARE(names(model), utf8List({"Li"}));
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QCOMPARE(model.columnCount(), 2);
    model.showAllFields();
    QCOMPARE(model.columnCount(), 6);
    model.setColumns({});
    QCOMPARE(model.columnCount(), 0);
    QCOMPARE(model.rowCount(), 4);
}

void TestWindowedTableModel::pagesAcrossTheCacheBounds()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM Big WHERE Num >= ? ORDER BY ID DESC"), {0});
    QCOMPARE(model.rowCount(), kBigRows);
    // Far more rows than the cache holds, read in an order that leaves it
    // and comes back: each value must be the one of its own row.
    std::mt19937 random(12);
    std::uniform_int_distribution<int> anyRow(0, kBigRows - 1);
    std::vector<int> rows{0, kBigRows - 1, WindowedTableModel::PageRows - 1, WindowedTableModel::PageRows};
    for (int i = 0; i < 4 * WindowedTableModel::CachePages * WindowedTableModel::PageRows / 16; ++i)
        rows.push_back(anyRow(random));
    rows.insert(rows.end(), rows.begin(), rows.end()); // the same again, partly from the cache
    const int name = model.columnOfField(QStringLiteral("Name"));
    for (const int row : rows) {
        const qint64 id = kBigRows - row;
        QCOMPARE(model.key(row), id);
        QCOMPARE(model.data(model.index(row, name)).toString(), bigName(id));
    }
}

void TestWindowedTableModel::sortsALargeResult()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM Big"));
    QVERIFY(model.setSortText(QStringLiteral("Num DESC")));
    QCOMPARE(model.rowCount(), kBigRows);
    qint64 previousNum = 1000;
    qint64 previousKey = 0;
    for (int row = 0; row < kBigRows; row += 997) {
        const qint64 num = model.value(row, QStringLiteral("Num")).toLongLong();
        const qint64 key = model.key(row);
        QVERIFY(num < previousNum || (num == previousNum && key > previousKey));
        QCOMPARE(model.value(row, QStringLiteral("Name")).toString(), bigName(key));
        previousNum = num;
        previousKey = key;
    }
}

void TestWindowedTableModel::removesRowsByKey()
{
    WindowedTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("ClientName ASC"))); // Li, wang, zhang, Zhao
    names(model);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeKeys({3, 4, 77}); // wang and Zhao; 77 is not in the result
    QCOMPARE(removed.count(), 2);
    QCOMPARE(names(model), utf8List({"Li", "zhang"}));
    QCOMPARE(model.allKeys(), (std::vector<qint64>{2, 1}));
    model.removeKeys({});
    QCOMPARE(model.rowCount(), 2);
}

void TestWindowedTableModel::removesManyScatteredRows()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM Big"));
    const int name = model.columnOfField(QStringLiteral("Name"));
    QCOMPARE(model.data(model.index(500, name)).toString(), bigName(501)); // cached before the removal
    std::vector<qint64> gone;
    for (qint64 id = 1; id <= kBigRows; id += 20)
        gone.push_back(id); // 10 000 rows, one in twenty
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.removeKeys(gone);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), kBigRows - int(gone.size()));
    // Row r is now the r-th key not removed.
    for (const int row : {0, 18, 19, 475, 500, kBigRows - int(gone.size()) - 1}) {
        const qint64 id = qint64(row / 19) * 20 + row % 19 + 2;
        QCOMPARE(model.key(row), id);
        QCOMPARE(model.data(model.index(row, name)).toString(), bigName(id));
    }
}

void TestWindowedTableModel::selectionHelpersOnALargeResult()
{
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM Big ORDER BY ID"));
    QTableView view;
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setModel(&model);
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setCurrentIndex(model.index(5000, 1));

    SelectAllRows(&view);
    QCOMPARE(view.selectionModel()->selection().size(), 1);
    QCOMPARE(SelectedRowCount(&view), kBigRows);
    QCOMPARE(view.currentIndex().row(), 0);
    QVERIFY(view.selectionModel()->isRowSelected(kBigRows - 1, QModelIndex()));
    QCOMPARE(SelectedKeys(&view).size(), size_t(kBigRows));

    InvertRowSelection(&view); // all -> none
    QCOMPARE(SelectedRowCount(&view), 0);

    // A click on row 10 and a Shift-click on row 3 select 3..10 (the anchor
    // keeps its mark), then a Ctrl-click range 150 000..150 004.
    view.selectionModel()->select(model.index(10, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    SelectRowRange(&view, 3, 10);
    SelectRowRange(&view, 150004, 150000);
    SelectRowRange(&view, 7, 4); // overlapping runs count once
    QCOMPARE(SelectedRowRuns(&view), (std::vector<std::pair<int, int>>{{3, 10}, {150000, 150004}}));
    std::vector<qint64> expected{4, 5, 6, 7, 8, 9, 10, 11, 150001, 150002, 150003, 150004, 150005};
    QCOMPARE(SelectedKeys(&view), expected);

    view.selectionModel()->setCurrentIndex(model.index(9000, 0), QItemSelectionModel::NoUpdate);
    view.selectionModel()->select(model.index(10, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows); // already selected
    InvertRowSelection(&view);
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(SelectedRowRuns(&view), (std::vector<std::pair<int, int>>{{0, 2}, {11, 149999}, {150005, kBigRows - 1}}));
    QCOMPARE(SelectedRowCount(&view), kBigRows - 13);
    QVERIFY(!view.selectionModel()->isRowSelected(5, QModelIndex()));
    QVERIFY(view.selectionModel()->isRowSelected(11, QModelIndex()));
    QVERIFY(view.selectionModel()->isSelected(model.index(12, model.columnCount() - 1))); // whole rows

    InvertRowSelection(&view);
    QCOMPARE(SelectedKeys(&view), expected);

    ClearRowSelection(&view);
    QCOMPARE(SelectedRowCount(&view), 0);
    QVERIFY(SelectedKeys(&view).empty());
}

void TestWindowedTableModel::selectedKeysOfScatteredRuns()
{
    // Keys follow the shown order, not the table's: a sorted result.
    WindowedTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C"));
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC"))); // Zhao 4, zhang 1, wang 3, Li 2
    QTableView view;
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    SelectRowRange(&view, 3, 3);
    SelectRowRange(&view, 0, 1);
    QCOMPARE(SelectedKeys(&view), (std::vector<qint64>{4, 1, 2}));
    InvertRowSelection(&view);
    QCOMPARE(SelectedKeys(&view), (std::vector<qint64>{3}));
    // An empty result: the helpers do nothing.
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE ID < 0"));
    SelectAllRows(&view);
    InvertRowSelection(&view);
    SelectRowRange(&view, 0, 5);
    QCOMPARE(SelectedRowCount(&view), 0);
}

void TestWindowedTableModel::columnWidthsSurviveSortsAndQueries()
{
    WindowedTableModel model;
    model.setColumns(
        {{QStringLiteral("ClientName"), QString(), 145, {}}, {QStringLiteral("MobilePhone"), QString(), 0, {}}});
    QTableView view;
    view.setModel(&model);
    KeepColumnWidths(&view, &model);
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C"));
    QCOMPARE(view.columnWidth(0), 145); // a reset gives the view's default widths back
    const int defaultWidth = view.columnWidth(1);
    view.setColumnWidth(1, defaultWidth + 33); // the user widens a column
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE ID > ?"), {1});
    QCOMPARE(view.columnWidth(0), 145);
    QCOMPARE(view.columnWidth(1), defaultWidth + 33);
    // A new choice of columns brings its own widths.
    model.setColumns(
        {{QStringLiteral("MobilePhone"), QString(), 90, {}}, {QStringLiteral("ClientName"), QString(), 145, {}}});
    QCOMPARE(view.columnWidth(0), 90);
    QCOMPARE(view.columnWidth(1), 145);
}

QTEST_MAIN(TestWindowedTableModel)
#include "TestWindowedTableModel.moc"
