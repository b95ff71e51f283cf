// The grids' table model: fetched rows, sorting by a field name with ASC and
// DESC, filtering, refresh, and the display of stored values.

#include "platform/db/Database.h"
#include "platform/db/SqlTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

// A list of UTF-8 literals (the project forbids implicit conversions).
inline QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

class TestSqlTableModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showsTheQuery();
    void sortsFetchedRows_data();
    void sortsFetchedRows();
    void sortTextIsCheckedAndCleared();
    void sortIsStableAndNullsComeFirst();
    void filtersFetchedRows();
    void refreshKeepsSortAndFilterButNewQueryDoesNot();
    void removeFetchedRow();
    void failedQueryLeavesTheModelClosed();

private:
    QStringList names(const SqlTableModel &model) const;

    Database m_db;
};

void TestSqlTableModel::initTestCase()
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
}

QStringList TestSqlTableModel::names(const SqlTableModel &model) const
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result << model.data(model.index(row, model.fieldIndex(QStringLiteral("ClientName")))).toString();
    return result;
}

void TestSqlTableModel::showsTheQuery()
{
    SqlTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!model.isOpen());
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID >= ? ORDER BY ID"), {2});
    QVERIFY(model.isOpen());
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(names(model), utf8List({"zhang", "Li", "wang", "Zhao"})); // trimmed for display
    QCOMPARE(model.value(0, QStringLiteral("clientname")).toString(), QStringLiteral("  zhang  "));
    QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toLongLong(), 1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ClientName"));
    QVERIFY(model.setHeaderData(1, Qt::Horizontal, QStringLiteral("客户姓名")));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户姓名"));
    QCOMPARE(model.fieldType(4), QStringLiteral("BOOLEAN"));
    const int flag = model.fieldIndex(QStringLiteral("CustomFieldBL0"));
    QCOMPARE(model.data(model.index(0, flag), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.data(model.index(1, flag), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.data(model.index(2, flag), Qt::CheckStateRole).toInt(), int(Qt::Checked)); // -1 is true
    QCOMPARE(model.data(model.index(3, model.fieldIndex(QStringLiteral("MobilePhone")))).toString(), QString());
}

void TestSqlTableModel::sortsFetchedRows_data()
{
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("text ASC, case ignored") << "ClientName ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("text DESC") << "ClientName DESC" << utf8List({"Zhao", "zhang", "wang", "Li"});
    QTest::newRow("numbers by value") << "GroupID ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("numbers DESC") << "groupid DESC" << utf8List({"Zhao", "zhang", "Li", "wang"});
    QTest::newRow("dates, NULL first") << "Birthday ASC" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("field alone is ASC") << "Birthday" << utf8List({"Li", "wang", "zhang", "Zhao"});
    QTest::newRow("empty is query order") << "" << utf8List({"zhang", "Li", "wang", "Zhao"});
}

void TestSqlTableModel::sortsFetchedRows()
{
    QFETCH(QString, sortText);
    QFETCH(QStringList, expected);
    SqlTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    m_db.exec(QStringLiteral("UPDATE C SET GroupID = GroupID")); // sorting never runs the query again
    QVERIFY(model.setSortText(sortText));
    QCOMPARE(model.sortText(), sortText);
    QCOMPARE(names(model), expected);
}

void TestSqlTableModel::sortTextIsCheckedAndCleared()
{
    SqlTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    QVERIFY(!model.setSortText(QStringLiteral("Nothing ASC")));
    QVERIFY(!model.setSortText(QStringLiteral("ClientName UP")));
    QCOMPARE(model.sortText(), QStringLiteral("ClientName DESC")); // a refused text changes nothing
    model.sort(model.fieldIndex(QStringLiteral("GroupID")), Qt::AscendingOrder);
    QCOMPARE(model.sortText(), QStringLiteral("GroupID ASC"));
}

void TestSqlTableModel::sortIsStableAndNullsComeFirst()
{
    SqlTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("MobilePhone ASC")));
    // NULL first; equal numbers keep their query order (1 before 3).
    QCOMPARE(names(model), utf8List({"Zhao", "zhang", "wang", "Li"}));
    QVERIFY(model.setSortText(QStringLiteral("MobilePhone DESC")));
    QCOMPARE(names(model), utf8List({"Li", "zhang", "wang", "Zhao"}));
}

void TestSqlTableModel::filtersFetchedRows()
{
    SqlTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setFilterEquals(QStringLiteral("MobilePhone"), QStringLiteral("13800138000")));
    QVERIFY(model.isFiltered());
    QCOMPARE(names(model), utf8List({"zhang", "wang"}));
    QCOMPARE(model.sourceRow(1), 2);
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    QCOMPARE(names(model), utf8List({"zhang", "wang"}));
    QVERIFY(model.setFilterEquals(QStringLiteral("ClientName"), QStringLiteral("LI")));
    QCOMPARE(names(model), utf8List({"Li"}));
    model.setFilter([](const SqlTableModel &m, int row) { return m.sourceValue(row, 2).toInt() == 2; });
    QCOMPARE(names(model), utf8List({"wang", "Li"}));
    QVERIFY(!model.setFilterEquals(QStringLiteral("Nothing"), 1));
    model.clearFilter();
    QVERIFY(!model.isFiltered());
    QCOMPARE(model.rowCount(), 4);
}

void TestSqlTableModel::refreshKeepsSortAndFilterButNewQueryDoesNot()
{
    SqlTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID = ? ORDER BY ID"), {2});
    QVERIFY(model.setSortText(QStringLiteral("ClientName DESC")));
    m_db.exec(QStringLiteral("INSERT INTO C VALUES (5, 'Xu', 2, NULL, 0, '')"));
    model.refresh();
    QCOMPARE(names(model), utf8List({"Xu", "wang", "Li"}));
    QCOMPARE(model.sortText(), QStringLiteral("ClientName DESC"));
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C WHERE GroupID = ? ORDER BY ID"), {2});
    QCOMPARE(model.sortText(), QString());
    QCOMPARE(names(model), utf8List({"Li", "wang", "Xu"}));
    m_db.exec(QStringLiteral("DELETE FROM C WHERE ID = 5"));
}

void TestSqlTableModel::removeFetchedRow()
{
    SqlTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C ORDER BY ID"));
    QVERIFY(model.setSortText(QStringLiteral("ClientName ASC")));
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeFetchedRow(1); // "wang"
    QCOMPARE(removed.count(), 1);
    QCOMPARE(names(model), utf8List({"Li", "zhang", "Zhao"}));
    QCOMPARE(model.sourceRowCount(), 3);
    model.setSortText(QString());
    QCOMPARE(names(model), utf8List({"zhang", "Li", "Zhao"}));
}

void TestSqlTableModel::failedQueryLeavesTheModelClosed()
{
    SqlTableModel model;
    model.setQuery(m_db, QStringLiteral("SELECT * FROM C"));
    QVERIFY_THROWS_EXCEPTION(DbError, model.setQuery(m_db, QStringLiteral("SELECT * FROM Nowhere")));
    QVERIFY(!model.isOpen());
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
}

QTEST_GUILESS_MAIN(TestSqlTableModel)
#include "TestSqlTableModel.moc"
