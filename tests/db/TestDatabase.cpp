// The database layer against the real engine: opening with and without the
// key, bad files, bound values, typed reads, errors and transactions.

#include "support/ScratchHome.h"

#include "platform/db/Database.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

const QByteArray kKey("test-key");
const QString kNotADatabase = QStringLiteral("file is encrypted or is not a database");

QString makeKeyedFile(const QString &file, const QByteArray &key)
{
    Database db;
    QString error;
    if (!db.open(file, key, Database::OpenMode::CreateIfMissing, &error))
        return error;
    db.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT);"
                           "INSERT INTO T (Name) VALUES ('甲');"));
    // Enough rows for more than one page, so damage past page 1 is possible.
    Transaction transaction(db);
    Statement insert = db.prepare(QStringLiteral("INSERT INTO T (Name) VALUES (?)"));
    for (int i = 0; i < 500; ++i) {
        insert.bind(1, QStringLiteral("row %1 with some text to fill pages").arg(i));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    return QString();
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensWithTheKey();
    void badFilesDoNotOpen_data();
    void badFilesDoNotOpen();
    void missingFileIsNeverCreated();
    void valuesRoundTrip();
    void namedParametersAndColumns();
    void errorsCarryTheEngineMessage();
    void transactionRollsBackWhenLeftByAnException();
    void nestedTransactionIsASavepoint();
    void catalogue();
    void quoting();
    void theLogIsFoldedInWithoutTheWriter();

private:
    ScratchHome *m_home = nullptr;
    QString m_good;
    Database m_memory; // plain, for the tests that need no key
};

void TestDatabase::initTestCase()
{
    m_home = new ScratchHome(false);
    m_good = m_home->file(QStringLiteral("good.db"));
    QCOMPARE(makeKeyedFile(m_good, kKey), QString());
    QString error;
    QVERIFY2(m_memory.open(QStringLiteral(":memory:"), QByteArray(), Database::OpenMode::CreateIfMissing, &error),
             qPrintable(error));
}

void TestDatabase::cleanupTestCase()
{
    m_memory.close();
    delete m_home;
}

void TestDatabase::opensWithTheKey()
{
    Database db;
    QString error;
    QVERIFY2(db.open(m_good, kKey, Database::OpenMode::Existing, &error), qPrintable(error));
    QCOMPARE(db.queryValue(QStringLiteral("SELECT Name FROM T WHERE ID = 1")).toString(), QStringLiteral("甲"));
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM T")).toInt(), 501);
    QVERIFY(!Database::cipherVersion().isEmpty());
}

void TestDatabase::badFilesDoNotOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong key") << "wrongkey" << kNotADatabase;
    QTest::newRow("plain SQLite file") << "plain" << kNotADatabase;
    QTest::newRow("truncated") << "truncated" << kNotADatabase;
    QTest::newRow("first page damaged") << "damaged" << kNotADatabase;
    QTest::newRow("empty file") << "empty" << kNotADatabase;
    QTest::newRow("text file") << "text" << kNotADatabase;
    QTest::newRow("a folder") << "folder" << QStringLiteral("unable to open database file");
}

void TestDatabase::badFilesDoNotOpen()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString file = m_home->file(kind + QStringLiteral(".db"));
    QByteArray key = kKey;
    QFile::copy(m_good, file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (kind == QLatin1String("wrongkey")) {
        key = "another key";
    } else if (kind == QLatin1String("plain")) {
        QFile::remove(file);
        QCOMPARE(makeKeyedFile(file, QByteArray()), QString());
    } else if (kind == QLatin1String("truncated")) {
        QFile f(file);
        QVERIFY(f.resize(700));
    } else if (kind == QLatin1String("damaged")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(200);
        f.write(QByteArray(64, '\x5a'));
    } else if (kind == QLatin1String("empty")) {
        QFile f(file);
        QVERIFY(f.resize(0));
    } else if (kind == QLatin1String("text")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("13800138000\r\n13900139000\r\n");
    } else if (kind == QLatin1String("folder")) {
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
    }
    const QByteArray before = QFileInfo(file).isFile() ? [&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }() : QByteArray();

    Database db;
    QString error;
    QVERIFY(!db.open(file, key, Database::OpenMode::Existing, &error));
    QVERIFY(!db.isOpen());
    QCOMPARE(error, message);
    QVERIFY(!db.handle());
    if (QFileInfo(file).isFile()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // a failed open writes nothing
    }
}

void TestDatabase::missingFileIsNeverCreated()
{
    const QString file = m_home->file(QStringLiteral("missing.db"));
    Database db;
    QString error;
    QVERIFY(!db.open(file, kKey, Database::OpenMode::Existing, &error));
    QCOMPARE(error, QStringLiteral("unable to open database file"));
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("SELECT 1")));
}

void TestDatabase::valuesRoundTrip()
{
    Database &db = m_memory;
    db.exec(QStringLiteral("CREATE TABLE V (ID INTEGER PRIMARY KEY, T TEXT, I INTEGER, R REAL, D DATE, "
                           "DT DATETIME, B BOOLEAN)"));
    const QDate date(2010, 8, 4);
    const QDateTime moment(QDate(2010, 8, 4), QTime(13, 5, 9));
    db.execute(QStringLiteral("INSERT INTO V (T, I, R, D, DT, B) VALUES (?, ?, ?, ?, ?, ?)"),
               QStringLiteral("墨云 'x'"), qint64(21474836470LL), 2.5, date, moment, true);
    const qint64 id = db.lastInsertId();
    db.execute(QStringLiteral("INSERT INTO V (T, I, R, D, DT, B) VALUES (?, ?, ?, ?, ?, ?)"), QString(), nullptr,
               QVariant(), QDate(), QDateTime(), false);

    Statement read = db.prepare(QStringLiteral("SELECT * FROM V ORDER BY ID"));
    QVERIFY(read.step());
    QCOMPARE(read.integer(QStringLiteral("id")), id);
    QCOMPARE(read.text(QStringLiteral("T")), QStringLiteral("墨云 'x'"));
    QCOMPARE(read.integer(QStringLiteral("I")), 21474836470LL);
    QCOMPARE(read.real(QStringLiteral("R")), 2.5);
    QCOMPARE(read.text(QStringLiteral("D")), QStringLiteral("2010-08-04"));
    QCOMPARE(read.date(QStringLiteral("D")), date);
    QCOMPARE(read.text(QStringLiteral("DT")), QStringLiteral("2010-08-04 13:05:09"));
    QCOMPARE(read.dateTime(QStringLiteral("DT")), moment);
    QCOMPARE(read.integer(QStringLiteral("B")), 1);
    QVERIFY(read.boolean(QStringLiteral("B")));
    QVERIFY(read.step());
    QVERIFY(!read.isNull(QStringLiteral("T"))); // empty input is stored as empty text, not null
    QCOMPARE(read.text(QStringLiteral("T")), QString());
    QVERIFY(read.isNull(QStringLiteral("I")));
    QVERIFY(read.isNull(QStringLiteral("R")));
    QVERIFY(read.isNull(QStringLiteral("D")));
    QVERIFY(!read.date(QStringLiteral("D")).isValid());
    QVERIFY(read.isNull(QStringLiteral("DT")));
    QVERIFY(!read.boolean(QStringLiteral("B")));
    QVERIFY(!read.step());
    QCOMPARE(read.value(QStringLiteral("T")), QVariant());

    // Yes/no written as -1 by older statements still reads as true.
    QVERIFY(db.queryValue(QStringLiteral("SELECT -1")).toInt() == -1);
    Statement minusOne = db.prepare(QStringLiteral("SELECT -1, 'True', '0', 'abc'"));
    QVERIFY(minusOne.step());
    QVERIFY(minusOne.boolean(0));
    QVERIFY(minusOne.boolean(1));
    QVERIFY(!minusOne.boolean(2));
    QVERIFY(!minusOne.boolean(3));
    db.exec(QStringLiteral("DROP TABLE V"));
}

void TestDatabase::namedParametersAndColumns()
{
    Statement statement = m_memory.prepare(QStringLiteral("SELECT :a || :b AS Joined, :a AS First"));
    QCOMPARE(statement.parameterCount(), 2);
    statement.bind(QStringLiteral("a"), QStringLiteral("13")).bind(QStringLiteral(":b"), 800);
    QVERIFY(statement.step());
    QCOMPARE(statement.text(QStringLiteral("JOINED")), QStringLiteral("13800"));
    QCOMPARE(statement.columnIndex(QStringLiteral("first")), 1);
    QCOMPARE(statement.columnIndex(QStringLiteral("nothing")), -1);
    QVERIFY_THROWS_EXCEPTION(DbError, statement.text(QStringLiteral("nothing")));
    QVERIFY_THROWS_EXCEPTION(DbError, statement.bind(QStringLiteral("c"), 1));

    // The same statement runs again with new values.
    statement.reset();
    statement.bind(QStringLiteral("a"), QStringLiteral("x")).bind(QStringLiteral("b"), QStringLiteral("y"));
    QVERIFY(statement.step());
    QCOMPARE(statement.text(0), QStringLiteral("xy"));
}

void TestDatabase::errorsCarryTheEngineMessage()
{
    try {
        m_memory.prepare(QStringLiteral("SELEC 1"));
        QFAIL("no error for a syntax error");
    } catch (const DbError &e) {
        QCOMPARE(e.code(), SQLITE_ERROR);
        QVERIFY2(e.message().contains(QLatin1String("syntax error")), qPrintable(e.message()));
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
    }
    m_memory.exec(QStringLiteral("CREATE TABLE L (S TEXT CHECK (length(S) <= 3))"));
    try {
        m_memory.execute(QStringLiteral("INSERT INTO L VALUES (?)"), QStringLiteral("四个字符"));
        QFAIL("a text over its limit was stored");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("CHECK constraint failed")), qPrintable(e.message()));
    }
    QString error;
    QVERIFY(!m_memory.tryExec(QStringLiteral("INSERT INTO Nowhere VALUES (1)"), &error));
    QCOMPARE(error, QStringLiteral("no such table: Nowhere"));
    m_memory.exec(QStringLiteral("DROP TABLE L"));
}

void TestDatabase::transactionRollsBackWhenLeftByAnException()
{
    Database &db = m_memory;
    db.exec(QStringLiteral("CREATE TABLE R (N INTEGER)"));
    try {
        Transaction transaction(db);
        db.execute(QStringLiteral("INSERT INTO R VALUES (?)"), 1);
        db.exec(QStringLiteral("INSERT INTO Nowhere VALUES (2)"));
        transaction.commit();
    } catch (const DbError &) {
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM R")).toInt(), 0);
    {
        Transaction transaction(db);
        db.execute(QStringLiteral("INSERT INTO R VALUES (?)"), 3);
        transaction.commit();
    }
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM R")).toInt(), 1);
    db.exec(QStringLiteral("DROP TABLE R"));
}

void TestDatabase::nestedTransactionIsASavepoint()
{
    Database &db = m_memory;
    db.exec(QStringLiteral("CREATE TABLE S (N INTEGER)"));
    {
        Transaction outer(db);
        db.execute(QStringLiteral("INSERT INTO S VALUES (?)"), 1);
        {
            Transaction inner(db);
            db.execute(QStringLiteral("INSERT INTO S VALUES (?)"), 2);
            // left without commit: only the inner insert is undone
        }
        QVERIFY(db.inTransaction());
        outer.commit();
    }
    QCOMPARE(db.queryValue(QStringLiteral("SELECT group_concat(N) FROM S")).toString(), QStringLiteral("1"));
    db.exec(QStringLiteral("DROP TABLE S"));
}

void TestDatabase::catalogue()
{
    Database &db = m_memory;
    db.exec(QStringLiteral("CREATE TABLE MYN_Probe (ID INTEGER PRIMARY KEY AUTOINCREMENT, MobilePhone TEXT)"));
    QVERIFY(db.tableNames().contains(QStringLiteral("MYN_Probe")));
    QVERIFY(!db.tableNames().contains(QStringLiteral("sqlite_sequence")));
    QVERIFY(db.tableExists(QStringLiteral("myn_probe")));
    QVERIFY(!db.tableExists(QStringLiteral("MYN_Prob")));
    QCOMPARE(db.columnNames(QStringLiteral("MYN_Probe")),
             QStringList({QStringLiteral("ID"), QStringLiteral("MobilePhone")}));
    QVERIFY(db.columnExists(QStringLiteral("MYN_PROBE"), QStringLiteral("mobilephone")));
    QVERIFY(!db.columnExists(QStringLiteral("MYN_Probe"), QStringLiteral("Tel")));
    QVERIFY(!db.columnExists(QString(), QStringLiteral("ID")));
    db.exec(QStringLiteral("DROP TABLE MYN_Probe"));
}

void TestDatabase::quoting()
{
    QCOMPARE(Database::quoteLiteral(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    QCOMPARE(Database::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    QCOMPARE(m_memory.queryValue(QStringLiteral("SELECT ") + Database::quoteLiteral(hostile)).toString(), hostile);
}

void TestDatabase::theLogIsFoldedInWithoutTheWriter()
{
    // Commits past the log's bound leave the copying of the log to the
    // connection's checkpoint thread: the file takes the rows while the
    // writer does nothing more.
    const QString file = m_home->file(QStringLiteral("logged.db"));
    QCOMPARE(makeKeyedFile(file, kKey), QString());
    Database db;
    QVERIFY(db.open(file, kKey));
    db.useWriteAheadLog();
    constexpr qint64 kRoundBytes = 20 * 1000 * 1000; // a round writes some 22 MB
    for (int round = 1; round <= 3; ++round) {
        db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                               "INSERT INTO T (Name) SELECT hex(randomblob(500)) FROM n"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() >= round * kRoundBytes, 30000);
    }
    db.close();
    QVERIFY(!QFileInfo::exists(Database::logFile(file))); // the last connection folded the rest in
    QVERIFY(db.open(file, kKey));
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM T")).toInt(), 501 + 3 * 20000);
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "TestDatabase.moc"
