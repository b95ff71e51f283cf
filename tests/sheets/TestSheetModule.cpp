// Files as tables of an encrypted database: one INSERT ... SELECT imports them.

#include "SheetTestSupport.h"

#include "XlsxWriterFixtures.h"

#include "support/ScratchHome.h"

#include "platform/sheets/SheetModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using Rows = QList<QStringList>;

namespace {
const QByteArray kKey = QByteArrayLiteral("test key");
}

class TestSheetModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void importIntoEncryptedTable();
    void columnNamesAreTheFilesNames();
    void awkwardPaths_data();
    void awkwardPaths();
    void brokenFileFailsTheImport();
    void missingFileFailsTheAttach();
    void onlyTempAndAttachedSources();
    void detachDropsTheTable();
    void importWorksheets_data();
    void importWorksheets();
    void wideSheetKeepsTheFirstColumns();
    void twoScansAtOnce_data();
    void twoScansAtOnce();
    void progressFollowsTheRows_data();
    void progressFollowsTheRows();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
    std::unique_ptr<EncryptedDatabase> m_db;
};

QString TestSheetModule::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!WriteFile(path, bytes))
        return {};
    return path;
}

void TestSheetModule::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<EncryptedDatabase>(m_dir.filePath(QStringLiteral("MoYun.mdb")), kKey);
    QVERIFY2(m_db->isOpen(), qPrintable(m_db->error()));
    QVERIFY2(m_db->exec(QStringLiteral("CREATE TABLE Contacts (ID INTEGER PRIMARY KEY, GroupID INT, "
                                       "ClientName VARCHAR(50), MobilePhone VARCHAR(15))")),
             qPrintable(m_db->error()));
}

void TestSheetModule::importIntoEncryptedTable()
{
    const QString path =
        write(QStringLiteral("contacts.csv"),
              QString::fromUtf8("姓名,手机,备注\n张三,13800138000,\n李四,013912345678,x\n\n王五,,\n").toUtf8());
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, true, &error), qPrintable(error));
    QCOMPARE(source.columnNames(), L({"姓名", "手机", "备注"}));

    const QString sql = QStringLiteral("INSERT INTO Contacts(GroupID, ClientName, MobilePhone) SELECT ?, ") +
                        SheetAttachment::quoteIdentifier(QString::fromUtf8("姓名")) + QLatin1Char(',') +
                        SheetAttachment::quoteIdentifier(QString::fromUtf8("手机")) + QStringLiteral(" FROM ") +
                        source.tableName();
    sqlite3_stmt *statement = nullptr;
    QCOMPARE(sqlite3_prepare_v2(m_db->handle(), sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK);
    sqlite3_bind_int(statement, 1, 5);
    QCOMPARE(sqlite3_step(statement), SQLITE_DONE);
    sqlite3_finalize(statement);
    QVERIFY(source.detach(&error));

    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT GroupID, ClientName, MobilePhone, typeof(MobilePhone) FROM Contacts "
                                  "ORDER BY ID")),
        R({{"5", "张三", "13800138000", "text"}, {"5", "李四", "013912345678", "text"}, {"5", "王五", "", "text"}}));

    // The rows are in the encrypted file: readable with the key, not without.
    EncryptedDatabase again(m_dir.filePath(QStringLiteral("MoYun.mdb")), kKey);
    QCOMPARE(again.column(QStringLiteral("SELECT count(*) FROM Contacts")), L({"3"}));
    EncryptedDatabase wrongKey(m_dir.filePath(QStringLiteral("MoYun.mdb")), QByteArrayLiteral("other"));
    QVERIFY(wrongKey.column(QStringLiteral("SELECT count(*) FROM Contacts")).isEmpty());
    QVERIFY(wrongKey.error().contains(QStringLiteral("not a database")));
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Contacts")));
}

void TestSheetModule::columnNamesAreTheFilesNames()
{
    const QString path =
        write(QStringLiteral("odd names.csv"), QByteArray("\"a \"\"quoted\"\" name\",x]y,rowid,select\n1,2,3,4\n"));
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, true, &error), qPrintable(error));
    QCOMPARE(source.columnNames(), L({"a \"quoted\" name", "x]y", "rowid", "select"}));
    QStringList quoted;
    for (const QString &name : source.columnNames())
        quoted.append(SheetAttachment::quoteIdentifier(name));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT ") + quoted.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                        source.tableName()),
             R({{"1", "2", "3", "4"}}));

    SheetAttachment positional;
    QVERIFY2(positional.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    QCOMPARE(positional.columnNames(), L({"F1", "F2", "F3", "F4"}));
    QCOMPARE(m_db->column(QStringLiteral("SELECT F2 FROM ") + positional.tableName()), L({"x]y", "2"}));
}

void TestSheetModule::awkwardPaths_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("bracket in the folder") << QStringLiteral("a]b/numbers.txt");
    QTest::newRow("bracket and quotes in the name") << QStringLiteral("x/it's \"my\"].csv");
    QTest::newRow("spaces and Chinese") << QString::fromUtf8("客户 资料/号码 列表.txt");
    QTest::newRow("SQL in the name") << QStringLiteral("x/a'); DROP TABLE Contacts; --.csv");
}

void TestSheetModule::awkwardPaths()
{
    QFETCH(QString, relative);
    const QString path = write(relative, QByteArray("13800138000\n13900139000\n"));
    QVERIFY(!path.isEmpty());
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    QCOMPARE(m_db->column(QStringLiteral("SELECT F1 FROM ") + source.tableName()), L({"13800138000", "13900139000"}));
    QCOMPARE(m_db->column(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'Contacts'")), L({"1"}));
}

void TestSheetModule::brokenFileFailsTheImport()
{
    // 2000 good rows, then a quote that never closes: the statement fails with
    // the reader's text and leaves no row behind.
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i)
        bytes += "n" + QByteArray::number(i) + ",13800138000\n";
    bytes += "\"broken,1\n";
    const QString path = write(QStringLiteral("broken.csv"), bytes);
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    const bool ok = m_db->exec(QStringLiteral("INSERT INTO Contacts(ClientName, MobilePhone) SELECT F1, F2 FROM ") +
                               source.tableName());
    QVERIFY(!ok);
    QVERIFY2(m_db->error().contains(path) && m_db->error().contains(QString::fromUtf8("第 2001 行")),
             qPrintable(m_db->error()));
    QCOMPARE(m_db->column(QStringLiteral("SELECT count(*) FROM Contacts")), L({"0"}));
}

void TestSheetModule::missingFileFailsTheAttach()
{
    const QString path = m_dir.filePath(QStringLiteral("nowhere/none.csv"));
    QString error;
    SheetAttachment source;
    QVERIFY(!source.attach(m_db->handle(), path, {}, false, &error));
    QVERIFY2(error.contains(path) && error.contains(QString::fromUtf8("不存在")), qPrintable(error));
    QVERIFY(!source.isAttached());
    QCOMPARE(m_db->column(QStringLiteral("SELECT count(*) FROM sqlite_temp_master")), L({"0"}));
}

void TestSheetModule::onlyTempAndAttachedSources()
{
    const QString path = write(QStringLiteral("one.csv"), QByteArray("1\n"));
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    const QString id = source.tableName().section(QLatin1Char('_'), -1);
    QVERIFY(!m_db->exec(QStringLiteral("CREATE VIRTUAL TABLE main.kept USING sheet(") + id + QLatin1Char(')')));
    QVERIFY(m_db->error().contains(QStringLiteral("temp schema")));
    QVERIFY(!m_db->exec(QStringLiteral("CREATE VIRTUAL TABLE temp.guess USING sheet(999999)")));
    QVERIFY(!m_db->exec(QStringLiteral("CREATE VIRTUAL TABLE temp.path USING sheet('/etc/passwd')")));
}

void TestSheetModule::detachDropsTheTable()
{
    const QString path = write(QStringLiteral("two.csv"), QByteArray("1\n2\n"));
    QString error;
    QString table;
    {
        SheetAttachment source;
        QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
        table = source.tableName();
        SheetAttachment moved = std::move(source);
        QVERIFY(!source.isAttached());
        QCOMPARE(m_db->column(QStringLiteral("SELECT count(*) FROM ") + table), L({"2"}));
    }
    QVERIFY(!m_db->exec(QStringLiteral("SELECT * FROM ") + table));
    QVERIFY(m_db->error().contains(QStringLiteral("no such table")));
}

void TestSheetModule::importWorksheets_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("copy");
    QTest::newRow("xlsx in an awkward folder")
        << QStringLiteral("contacts-openpyxl.xlsx") << QString::fromUtf8("客户 ]资料/it's \"book\" [1].xlsx");
    QTest::newRow("xls in an awkward folder")
        << QStringLiteral("contacts-xlwt.xls") << QString::fromUtf8("a]b'c/名单 (旧).xls");
}

void TestSheetModule::importWorksheets()
{
    QFETCH(QString, fixture);
    QFETCH(QString, copy);
    const QString path = m_dir.filePath(copy);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(QFile::copy(TestData(QStringLiteral("sheets/") + fixture), path));

    QString error;
    SheetAttachment contacts;
    QVERIFY2(contacts.attach(m_db->handle(), path, QString::fromUtf8("客户名单"), true, &error), qPrintable(error));
    SheetAttachment numbers;
    QVERIFY2(numbers.attach(m_db->handle(), path, QStringLiteral("It's 2024"), true, &error), qPrintable(error));
    QVERIFY(
        m_db->exec(QStringLiteral("INSERT INTO Contacts(GroupID, ClientName, MobilePhone) SELECT 1, \"姓名\", \"手机\" "
                                  "FROM ") +
                   contacts.tableName()));
    QVERIFY(m_db->exec(QStringLiteral("INSERT INTO Contacts(GroupID, MobilePhone) SELECT 2, \"号码\" FROM ") +
                       numbers.tableName()));
    QCOMPARE(m_db->rows(QStringLiteral("SELECT GroupID, ClientName, MobilePhone FROM Contacts ORDER BY ID")),
             R({{"1", "张三", "13800138000"},
                {"1", "李四", "13912345678"},
                {"1", "王五", "15800001111"},
                {"1", "赵六", ""},
                {"2", "", "13700137000"}}));
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Contacts")));
}

void TestSheetModule::wideSheetKeepsTheFirstColumns()
{
    const QString path = m_dir.filePath(QStringLiteral("wide.xlsx"));
    QVERIFY(XlsxWriterFixtures::writeGrid(path, 2, 16384));
    QString error;
    SheetAttachment wide;
    QVERIFY2(wide.attach(m_db->handle(), path, {}, true, &error), qPrintable(error));
    const int limit = sqlite3_limit(m_db->handle(), SQLITE_LIMIT_COLUMN, -1);
    QCOMPARE(wide.columnNames().size(), limit);
    QCOMPARE(m_db->rows(QStringLiteral("SELECT c1, c%1 FROM ").arg(limit) + wide.tableName()),
             (Rows{{QStringLiteral("100000"), QString::number(100000 + limit - 1)},
                   {QStringLiteral("200000"), QString::number(200000 + limit - 1)}}));
}

void TestSheetModule::twoScansAtOnce_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("csv") << write(QStringLiteral("three.csv"), QByteArray("1\n2\n3\n"));
    QTest::newRow("xlsx") << TestData(QStringLiteral("sheets/contacts-openpyxl.xlsx"));
    QTest::newRow("xls") << TestData(QStringLiteral("sheets/contacts-xlwt.xls"));
}

void TestSheetModule::twoScansAtOnce()
{
    // A join of a table with itself reads the file through two cursors at a time.
    QFETCH(QString, path);
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    const QString table = source.tableName();
    const QStringList single = m_db->column(QStringLiteral("SELECT count(*) FROM ") + table);
    QCOMPARE(single.size(), 1);
    const int rows = single.first().toInt();
    QVERIFY(rows >= 3);
    QCOMPARE(m_db->column(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" a, ") + table +
                          QStringLiteral(" b WHERE a.F1 = b.F1")),
             QStringList{QString::number(rows)});
}

void TestSheetModule::progressFollowsTheRows_data()
{
    QTest::addColumn<QString>("path");
    QByteArray csv;
    for (int i = 0; i < 5000; ++i)
        csv += "row" + QByteArray::number(i) + ",13800138000,2024-01-01\n";
    const QString text = write(QStringLiteral("progress.csv"), csv);
    const QString xlsx = m_dir.filePath(QStringLiteral("progress.xlsx"));
    QVERIFY(XlsxWriterFixtures::writeGrid(xlsx, 5000, 3));
    QString error;
    const QStringList xls = ConvertWithLibreOffice({text}, QStringLiteral("xls:MS Excel 97"),
                                                   m_dir.filePath(QStringLiteral("progress-xls")), &error);
    QVERIFY2(xls.size() == 1, qPrintable(error));
    QTest::newRow("text") << text;
    QTest::newRow("xlsx") << xlsx;
    QTest::newRow("xls") << xls.first();
}

void TestSheetModule::progressFollowsTheRows()
{
    // How far a statement has read the file rises with the rows, from 0 to 1.
    QFETCH(QString, path);
    QString error;
    SheetAttachment source;
    QVERIFY2(source.attach(m_db->handle(), path, {}, false, &error), qPrintable(error));
    QCOMPARE(source.fractionRead(), 0.0);
    sqlite3_stmt *statement = nullptr;
    const QByteArray sql = (QStringLiteral("SELECT * FROM ") + source.tableName()).toUtf8();
    QCOMPARE(sqlite3_prepare_v2(m_db->handle(), sql.constData(), -1, &statement, nullptr), SQLITE_OK);
    QList<double> seen;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        seen << source.fractionRead();
    sqlite3_finalize(statement);
    QCOMPARE(rc, SQLITE_DONE);
    QVERIFY(seen.size() >= 5000); // the grid has a header row besides
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    const double half = seen.at(seen.size() / 2);
    QVERIFY2(half > 0.3 && half < 0.7, qPrintable(QString::number(half)));
    QCOMPARE(source.fractionRead(), 1.0);
}

QTEST_GUILESS_MAIN(TestSheetModule)
#include "TestSheetModule.moc"
