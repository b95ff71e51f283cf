// The shipped database and the data-version upgrade, on real encrypted files.

#include "support/ScratchHome.h"

#include "app/AppDatabase.h"
#include "app/Schema.h"
#include "platform/db/Database.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// A list of UTF-8 literals (the project forbids implicit conversions).
inline QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

namespace {

// A file that can't be opened gives a null string, which also counts as empty. initTestCase relies
// on this: its isEmpty() check stops the run when the version 1 script can't be read.
QString readFile(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A keyed database file made from a script.
bool makeDatabase(const QString &file, const QString &sql)
{
    // A leftover file would be reopened rather than created, and the script's CREATE TABLE
    // statements would meet tables that are already there.
    QFile::remove(file);
    Database db;
    if (!db.open(file, AppDatabase::key(), Database::OpenMode::CreateIfMissing))
        return false;
    // The script's outcome is the helper's result, so callers wrap the call in QVERIFY before
    // opening the file through AppDatabase.
    return db.tryExec(sql);
}

QStringList tableInfo(Database &db, const QString &table)
{
    QStringList columns;
    Statement statement = db.prepare(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'));
    while (statement.step())
        columns << statement.text(1) + QLatin1Char(' ') + statement.text(2) + QLatin1Char(' ') + statement.text(4);
    return columns;
}

// Gives the CREATE TABLE text as SQLite keeps it, so comparing two results covers spacing, CHECK
// and COLLATE clauses as well as the columns. The name is matched with its exact case.
QString tableSql(Database &db, const QString &table)
{
    return db.queryValue(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), table)
        .toString();
}

// Each row becomes "version/date", for example "2/20100804". Comparing the whole list also proves
// that there is exactly one row, so an upgrade that adds a second row instead of replacing the
// first is caught.
QStringList versionRows(Database &db)
{
    QStringList rows;
    Statement statement = db.prepare(QStringLiteral("SELECT DataVersion, LastUpDate FROM MYN_DataVersion ORDER BY ID"));
    while (statement.step())
        rows << statement.text(0) + QLatin1Char('/') + statement.text(1);
    return rows;
}

QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the slots in the order declared, with initTestCase first and cleanupTestCase last,
// and a slot ending in _data feeds the one of the same name. The open shipped database is shared
// by many tests, so a test that writes either works on its own file in the scratch home or wraps
// its writes in a transaction that is not committed.
class TestSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shippedFileNeedsTheKey_data();
    void shippedFileNeedsTheKey();
    void shippedFileOpensWithTheKeyInTheEngineTool();
    void shippedTablesAndVersion();
    void fieldDefinitions();
    void defaultView();
    void upgradesVersion1InOneStart();
    void emptyVersionTableIsVersion1();
    void version2FileIsLeftAsItIs();
    void version2GetsAMissingReminderTableAndColumns();
    void laterVersionIsNotChanged();
    void fileWithoutContactsFailsAndIsNotChanged();
    void resetViceTableEmptiesTheLists();
    void openingAMissingDatabaseDoesNotCreateIt();
    void textLimits_data();
    void textLimits();
    void textsCompareWithoutCase();

private:
    // Both pointers start as null so that cleanupTestCase can delete them even when initTestCase
    // stopped at a failed check before creating them.
    ScratchHome *m_home = nullptr;
    AppDatabase *m_shipped = nullptr; // opened once: the shipped file as the program opens it
    // The script that builds a version 1 file. Tests append statements to it to get the in-between
    // states they need.
    QString m_version1Sql;
};

void TestSchema::initTestCase()
{
    // The home comes first: the AppDatabase below is given no path, and the check between them
    // makes sure the database file is there before it is opened.
    m_home = new ScratchHome();
    QVERIFY2(QFileInfo::exists(m_home->file(QStringLiteral("MoYun.mdb"))), "the build wrote no MoYun.mdb");
    m_shipped = new AppDatabase();
    QString error;
    QVERIFY2(m_shipped->open(&error), qPrintable(error));
    m_version1Sql = readFile(TestData(QStringLiteral("app/version1.sql")));
    QVERIFY(!m_version1Sql.isEmpty());
}

void TestSchema::cleanupTestCase()
{
    // Reverse order of creation, so that the open database does not outlive the home its file
    // belongs to.
    delete m_shipped;
    delete m_home;
}

// The two rows cover different failures: sqlite3 knows nothing of the encryption, while sqlcipher
// could read the file but is given no key. Both must end in the same message.
void TestSchema::shippedFileNeedsTheKey_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("sqlite3") << "sqlite3";
    QTest::newRow("sqlcipher without a key") << "sqlcipher";
}

void TestSchema::shippedFileNeedsTheKey()
{
    QFETCH(QString, tool);
    const QString program = QStandardPaths::findExecutable(tool);
    // A missing tool fails the test instead of skipping it, so a machine without the tools can't
    // report a pass.
    QVERIFY2(!program.isEmpty(), qPrintable(tool + QStringLiteral(" is not installed (scripts/setup)")));
    QProcess process;
    // Arguments go to the program directly, without a shell, so the parentheses and semicolon need
    // no quoting. The query matters: SQLite opens a file lazily, and only reading sqlite_master
    // makes it look at the contents and refuse them.
    process.start(program,
                  {BuiltProgram(QStringLiteral("MoYun.mdb")), QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    QVERIFY(process.waitForFinished(10000));
    // The two streams are joined so that the check does not depend on which one the tool uses for
    // its error.
    const QString output = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    // "file is encrypted or is not a database", or "file is not a database" in newer versions
    QVERIFY2(output.contains(QLatin1String("is not a database")), qPrintable(output));
}

void TestSchema::shippedFileOpensWithTheKeyInTheEngineTool()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    QVERIFY(!program.isEmpty());
    QProcess process;
    process.start(program, {m_home->file(QStringLiteral("MoYun.mdb"))});
    // The key has to be the first statement, because the SELECT already reads encrypted pages. It
    // is placed between single quotes unescaped, so this works for a key that contains none.
    process.write("PRAGMA key = '" + AppDatabase::key() + "';\nSELECT count(*) FROM MYN_CustomFields;\n");
    // End of input makes the shell leave. Without it the tool would wait for more statements until
    // waitForFinished gives up after 10 seconds.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    // All of standard output is compared, not just searched. The 52 are the 20 basic fields and 32
    // custom slots counted in fieldDefinitions.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), QStringLiteral("52"));
}

void TestSchema::shippedTablesAndVersion()
{
    Database &db = m_shipped->connection();
    const QStringList tables = db.tableNames();
    for (const QString &table : Schema::tables())
        QVERIFY2(tables.contains(table), qPrintable(table));
    QVERIFY(!tables.contains(QStringLiteral("Temp")));
    QCOMPARE(versionRows(db), utf8List({"2/20100804"}));
    // Other tests ask for this column as IsCnCalendar. The lower-case spelling here checks that
    // ColumnExists ignores case, as SQLite itself does for column names.
    QVERIFY(ColumnExists(db, QStringLiteral("MYN_ClientInfo"), QStringLiteral("iscncalendar")));
    QVERIFY(ColumnExists(db, QStringLiteral("MYN_ClientInfo"), QStringLiteral("CnCalendar")));
    // The shipped file must carry no user data. Since TableIsEmpty answers false for a table it
    // can't read, this loop also proves that the tables exist.
    for (const QString &box :
         {QStringLiteral("MYN_InBox"), QStringLiteral("MYN_DraftBox"), QStringLiteral("MYN_OutBox"),
          QStringLiteral("MYN_SentBox"), QStringLiteral("MYN_FailedBox"), QStringLiteral("MYN_ViceTableRecord"),
          QStringLiteral("MYN_ClientInfo"), QStringLiteral("MYN_GroupInfo"), QStringLiteral("MYN_SmsLibrary")})
        QVERIFY2(TableIsEmpty(db, box), qPrintable(box));
    QVERIFY(!TableIsEmpty(db, QStringLiteral("MYN_CustomFields")));
    QVERIFY(!TableIsEmpty(db, QStringLiteral("Nowhere"))); // an error gives no
}

void TestSchema::fieldDefinitions()
{
    Database &db = m_shipped->connection();
    // Every field definition must name a real column of the contact table. The list search is
    // case-sensitive, so the spelling must agree as well.
    const QStringList clientColumns = db.columnNames(QStringLiteral("MYN_ClientInfo"));
    Statement rows = db.prepare(QStringLiteral(
        "SELECT AFieldName, AFieldCaption, AFieldType, BasicField, ADisplayWidth FROM MYN_CustomFields ORDER BY ID"));
    QSet<QString> names;
    int basic = 0;
    // Type number of each non-basic field by name, checked against the expected slots after the
    // loop.
    QHash<QString, int> slotKinds;
    while (rows.step()) {
        const QString name = rows.text(0);
        const QString caption = rows.text(1);
        QVERIFY2(clientColumns.contains(name), qPrintable(name));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
        QVERIFY2(!caption.isEmpty() && !caption.endsWith(QStringLiteral("：")), qPrintable(caption));
        QVERIFY(rows.integer(4) >= 40);
        if (rows.boolean(3)) {
            ++basic;
            QVERIFY(!name.startsWith(QLatin1String("CustomField")));
            QCOMPARE(rows.integer(2), name == QLatin1String("Birthday") ? 2 : 0);
        } else {
            slotKinds.insert(name, int(rows.integer(2)));
        }
    }
    QVERIFY(names.contains(QStringLiteral("Sex")));
    QVERIFY(!names.contains(QStringLiteral("ID")) && !names.contains(QStringLiteral("GroupID")));
    QCOMPARE(basic, 20);
    QCOMPARE(slotKinds.size(), 32);
    // The position in this array is the expected AFieldType of the family. For kind 2 and i 3 the
    // name is CustomFieldDT3 and its type must be 2. A missing slot reads as -1, which matches no
    // kind. With the size check above, 4 families of 8 make up all 32 entries, so no other
    // non-basic field can slip in.
    const char *families[] = {"CustomFieldStr", "CustomFieldInt", "CustomFieldDT", "CustomFieldBL"};
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 8; ++i)
            QCOMPARE(slotKinds.value(QString::fromLatin1(families[kind]) + QString::number(i), -1), kind);
}

void TestSchema::defaultView()
{
    Database &db = m_shipped->connection();
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(DISTINCT ViewName) FROM MYN_ViewInfo")).toInt(), 1);
    QCOMPARE(
        db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo v JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                                     "WHERE v.ViewName = ?"),
                      QStringLiteral("默认显示列表"))
            .toInt(),
        52);
    // Needed beside the join count: a view listing one field twice and leaving another out would
    // still have 52 rows there, but only 51 distinct fields here.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(DISTINCT FieldID) FROM MYN_ViewInfo")).toInt(), 52);
    // The grid's own statement: shown columns in order, the name first.
    Statement shown = db.prepare(QStringLiteral(
        "SELECT MYN_CustomFields.AFieldName, MYN_ViewInfo.DisplayOrder FROM MYN_ViewInfo INNER JOIN MYN_CustomFields "
        "ON MYN_ViewInfo.FieldID = MYN_CustomFields.ID WHERE MYN_ViewInfo.Display <> 0 AND MYN_ViewInfo.ViewName = ? "
        "ORDER BY MYN_ViewInfo.DisplayOrder"));
    shown.bind(1, QStringLiteral("默认显示列表"));
    QStringList fields;
    // DisplayOrder of the shown columns must run 1, 2, 3 and so on without gaps or repeats. Orders
    // 1, 2, 2 would fail at the third row, where 3 is expected.
    int expectedOrder = 1;
    while (shown.step()) {
        fields << shown.text(0);
        QCOMPARE(shown.integer(1), expectedOrder++);
    }
    // value(0) gives an empty string when no column is shown, so that case fails the comparison
    // instead of reading past the end of the list.
    QCOMPARE(fields.value(0), QStringLiteral("ClientName"));
    QVERIFY(fields.contains(QStringLiteral("MobilePhone")));
    QVERIFY(fields.contains(QStringLiteral("Sex")));
    for (const QString &field : fields)
        QVERIFY2(!field.startsWith(QLatin1String("CustomField")), qPrintable(field));
    // Custom slots are there for the settings dialog, all switched off.
    QCOMPARE(
        db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ViewInfo v JOIN MYN_CustomFields f ON v.FieldID = f.ID "
                                     "WHERE f.BasicField = 0 AND v.Display = 0"))
            .toInt(),
        32);
}

void TestSchema::upgradesVersion1InOneStart()
{
    const QString file = m_home->file(QStringLiteral("v1.mdb"));
    QVERIFY(makeDatabase(file, m_version1Sql));
    AppDatabase app(file);
    QString error;
    QVERIFY2(app.open(&error), qPrintable(error));
    Database &db = app.connection();
    QCOMPARE(versionRows(db), utf8List({"2/20100804"}));
    // The tables and columns the upgrade adds are those of the shipped schema.
    Database &shipped = m_shipped->connection();
    // Compared by column rather than by stored SQL as the tables below are, because a table
    // extended with ALTER TABLE keeps its old CREATE text with the additions appended, which need
    // not match the shipped text.
    QCOMPARE(tableInfo(db, QStringLiteral("MYN_ClientInfo")), tableInfo(shipped, QStringLiteral("MYN_ClientInfo")));
    for (const QString &table : {QStringLiteral("MYN_DataVersion"), QStringLiteral("MYN_SmsLibrary"),
                                 QStringLiteral("MYN_SmsGroup"), QStringLiteral("MYN_WakeDefine")})
        QCOMPARE(tableSql(db, table), tableSql(shipped, table));
    // Data are kept; the new columns read as their defaults.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toInt(), 2);
    // NULL = 0 is not true in SQL, so a row left with NULL would not be counted. Both old rows
    // must really read as 0.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo WHERE IsCnCalendar = 0")).toInt(), 2);
    QCOMPARE(db.queryValue(QStringLiteral("SELECT SmsContent FROM MYN_SentBox")).toString(),
             QStringLiteral("会议改到周五"));
    // Every box that exists is indexed in the order it is shown, as the
    // shipped file is, and a box shown newest first (the pages of one send in
    // the order sent) is read through that index, not sorted whole.
    const QString boxIndexes = QStringLiteral("SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE "
                                              "type = 'index' AND name LIKE '%_ShowOrder' ORDER BY name)");
    // Without this check, two files that both lack the indexes would compare equal in the next
    // line.
    QVERIFY(db.queryValue(boxIndexes).toString().contains(QStringLiteral("MYN_SentBox_ShowOrder")));
    QCOMPARE(db.queryValue(boxIndexes), shipped.queryValue(boxIndexes));
    QString plan;
    Statement explain =
        db.prepare(QStringLiteral("EXPLAIN QUERY PLAN select * from MYN_SentBox order by SendTime DESC, ID"));
    // Field 3 of EXPLAIN QUERY PLAN is the readable step. SQLite reports "USE TEMP B-TREE" there
    // when it has to sort, even if only for the last part of the ORDER BY.
    while (explain.step())
        plan += explain.text(3) + QLatin1Char(';');
    QVERIFY2(plan.contains(QStringLiteral("MYN_SentBox_ShowOrder")) && !plan.contains(QStringLiteral("TEMP B-TREE")),
             qPrintable(plan));
    // The phrase table takes a phrase up to 255 characters, and no longer.
    db.execute(QStringLiteral("INSERT INTO MYN_SmsLibrary (SmsContent) VALUES (?)"), QString(255, QChar(0x5b57)));
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(QStringLiteral("INSERT INTO MYN_SmsLibrary (SmsContent) VALUES (?)"),
                                                 QString(256, QChar(0x5b57))));
    // A second start finds nothing to do.
    app.close();
    const QByteArray upgraded = fileBytes(file);
    QVERIFY2(app.open(&error), qPrintable(error));
    // This counter covers rows inserted, updated or deleted since the connection was opened, but
    // not schema changes. The byte comparison after it covers those.
    QCOMPARE(sqlite3_total_changes(app.connection().handle()), 0);
    app.close();
    QCOMPARE(fileBytes(file), upgraded);
}

void TestSchema::emptyVersionTableIsVersion1()
{
    const QString file = m_home->file(QStringLiteral("v1empty.mdb"));
    QVERIFY(makeDatabase(
        file, m_version1Sql + Schema::createStatements(QStringLiteral("MYN_DataVersion")).join(QLatin1Char('\n'))));
    AppDatabase app(file);
    QString error;
    QVERIFY2(app.open(&error), qPrintable(error));
    // The table had no row to update, so the upgrade must have inserted one.
    QCOMPARE(versionRows(app.connection()), utf8List({"2/20100804"}));
    // This table comes only with the step from version 1, so finding it shows that the empty
    // version table was not taken for version 2.
    QVERIFY(TableExists(app.connection(), QStringLiteral("MYN_SmsGroup")));
}

void TestSchema::version2FileIsLeftAsItIs()
{
    const QString file = m_home->file(QStringLiteral("v2.mdb"));
    QVERIFY(QFile::copy(BuiltProgram(QStringLiteral("MoYun.mdb")), file));
    const QByteArray before = fileBytes(file);
    {
        // The block ends the AppDatabase before the file's bytes are read again.
        AppDatabase app(file);
        QString error;
        QVERIFY2(app.open(&error), qPrintable(error));
        QCOMPARE(sqlite3_total_changes(app.connection().handle()), 0);
    }
    QCOMPARE(fileBytes(file), before);
}

void TestSchema::version2GetsAMissingReminderTableAndColumns()
{
    // Version 2 with the reminder table and the two columns missing, and a
    // phrase table it must not touch.
    const QString file = m_home->file(QStringLiteral("v2partial.mdb"));
    // The pieces run as one script, so the version table's statements must end in semicolons of
    // their own before the INSERT follows. The inserted row marks the file as version 2 although
    // its other tables are still those of version 1.
    const QString sql =
        m_version1Sql + Schema::createStatements(QStringLiteral("MYN_DataVersion")).join(QLatin1Char('\n')) +
        QStringLiteral("INSERT INTO MYN_DataVersion (DataVersion, LastUpDate) VALUES ('2', '20100804');"
                       "CREATE TABLE MYN_SmsLibrary (ID INTEGER PRIMARY KEY, SmsContent TEXT, GroupID INTEGER);");
    QVERIFY(makeDatabase(file, sql));
    AppDatabase app(file);
    QString error;
    QVERIFY2(app.open(&error), qPrintable(error));
    Database &db = app.connection();
    QCOMPARE(versionRows(db), utf8List({"2/20100804"}));
    QVERIFY(TableExists(db, QStringLiteral("MYN_WakeDefine")));
    QVERIFY(ColumnExists(db, QStringLiteral("MYN_ClientInfo"), QStringLiteral("IsCnCalendar")));
    QVERIFY(ColumnExists(db, QStringLiteral("MYN_ClientInfo"), QStringLiteral("CnCalendar")));
    QVERIFY(!TableExists(db, QStringLiteral("MYN_SmsGroup"))); // only the step from version 1 creates it
    // Sending's page states, a table of this program's own, come with the upgrade.
    QCOMPARE(db.columnNames(QStringLiteral("MYN_PageState")),
             QStringList({QStringLiteral("ViceTableSign"), QStringLiteral("State"), QStringLiteral("SendSign")}));
    // SQLite stores the statement without its final semicolon. The table made above has no length
    // limit, unlike the shipped one, so unchanged text proves that the upgrade did not rebuild it.
    QCOMPARE(tableSql(db, QStringLiteral("MYN_SmsLibrary")),
             QStringLiteral("CREATE TABLE MYN_SmsLibrary (ID INTEGER PRIMARY KEY, SmsContent TEXT, GroupID INTEGER)"));
}

void TestSchema::laterVersionIsNotChanged()
{
    const QString file = m_home->file(QStringLiteral("v3.mdb"));
    QVERIFY(QFile::copy(BuiltProgram(QStringLiteral("MoYun.mdb")), file));
    // QFile::copy carries the source file's permissions over, and the UPDATE below needs a
    // writable copy.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    {
        // A separate block, so that this plain connection is gone before AppDatabase opens the
        // same file.
        Database db;
        QVERIFY(db.open(file, AppDatabase::key()));
        db.exec(QStringLiteral("UPDATE MYN_DataVersion SET DataVersion = '3', LastUpDate = '20300101'"));
    }
    AppDatabase app(file);
    QString error;
    // A version higher than the known one is no error: the file opens, and its version row must
    // stay as written above.
    QVERIFY2(app.open(&error), qPrintable(error));
    QCOMPARE(versionRows(app.connection()), utf8List({"3/20300101"}));
}

void TestSchema::fileWithoutContactsFailsAndIsNotChanged()
{
    const QString file = m_home->file(QStringLiteral("nocontacts.mdb"));
    // The file is a valid database with the right key, so opening gets as far as the upgrade and
    // fails there rather than at decryption.
    QVERIFY(makeDatabase(file, QStringLiteral("CREATE TABLE Other (ID INTEGER);")));
    const QByteArray before = fileBytes(file);
    AppDatabase app(file);
    QString error;
    QVERIFY(!app.open(&error));
    // SQLite's own message has to reach the caller unaltered.
    QCOMPARE(error, QStringLiteral("no such table: MYN_ClientInfo"));
    // A failed upgrade must not leave the connection open behind the false result.
    QVERIFY(!app.isOpen());
    QCOMPARE(fileBytes(file), before); // the version table made on the way was rolled back
}

void TestSchema::resetViceTableEmptiesTheLists()
{
    const QString file = m_home->file(QStringLiteral("vice.mdb"));
    QVERIFY(QFile::copy(BuiltProgram(QStringLiteral("MoYun.mdb")), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    AppDatabase app(file);
    QVERIFY(app.open());
    Database &db = app.connection();
    // One recipient is put in first, so that the empty table afterwards is the work of the reset.
    db.execute(QStringLiteral("INSERT INTO MYN_ViceTableRecord (ViceTableSign, MobilePhone) VALUES (?, ?)"),
               QStringLiteral("{sign}"), QStringLiteral("13800138000"));
    // The result is 1 here and also below, where the table does not exist beforehand.
    QCOMPARE(ResetViceTable(db), 1);
    QVERIFY(TableIsEmpty(db, QStringLiteral("MYN_ViceTableRecord")));
    QCOMPARE(tableSql(db, QStringLiteral("MYN_ViceTableRecord")),
             tableSql(m_shipped->connection(), QStringLiteral("MYN_ViceTableRecord")));
    // Dropping a table in SQLite drops its indexes with it, so a reset that recreates the table
    // has to create its index again too.
    QCOMPARE(db
                 .queryValue(QStringLiteral(
                     "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'MYN_ViceTableRecord'"))
                 .toInt(),
             1);
    // Missing altogether: it is created.
    db.exec(QStringLiteral("DROP TABLE MYN_ViceTableRecord"));
    QCOMPARE(ResetViceTable(db), 1);
    QVERIFY(TableExists(db, QStringLiteral("MYN_ViceTableRecord")));
}

void TestSchema::openingAMissingDatabaseDoesNotCreateIt()
{
    // The test creates neither the folder nor the file, so opening must fail and leave nothing
    // behind. Silently creating an empty database would hide the loss of the real one.
    const QString file = m_home->file(QStringLiteral("gone/MoYun.mdb"));
    AppDatabase app(file);
    QString error;
    QVERIFY(!app.open(&error));
    QCOMPARE(error, QStringLiteral("unable to open database file"));
    QVERIFY(!QFileInfo::exists(file));
}

// Each row names a column and the longest text it accepts. The names are joined into the SQL by
// textLimits, so they must be plain identifiers.
void TestSchema::textLimits_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("limit");
    QTest::newRow("phrase") << "MYN_SmsLibrary"
                            << "SmsContent" << 255;
    QTest::newRow("phrase group") << "MYN_SmsGroup"
                                  << "GroupName" << 20;
    QTest::newRow("recipient number") << "MYN_ViceTableRecord"
                                      << "MobilePhone" << 15;
    QTest::newRow("recipient sign") << "MYN_ViceTableRecord"
                                    << "ViceTableSign" << 50;
    QTest::newRow("lunar birthday") << "MYN_ClientInfo"
                                    << "CnCalendar" << 30;
    QTest::newRow("reminder text") << "MYN_WakeDefine"
                                   << "RemindContent" << 255;
}

void TestSchema::textLimits()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, limit);
    Database &db = m_shipped->connection();
    // The connection is shared with other tests, which expect the shipped tables to be as they
    // were. The transaction is never committed, so leaving the function, even through a failed
    // check, drops the inserted row.
    Transaction transaction(db); // nothing of it stays
    const QString insert =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + column + QStringLiteral(") VALUES (?)");
    // The accepted text uses a character of three UTF-8 bytes and the refused one a single-byte
    // digit, which shows that characters are counted and not bytes. For the limit 15, a text of 45
    // bytes is accepted and one of 16 bytes is refused. As only one column is given, the others
    // must allow being left out.
    db.execute(insert, QString(limit, QChar(0x58a8)));
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(insert, QString(limit + 1, QLatin1Char('1'))));
}

void TestSchema::textsCompareWithoutCase()
{
    Database &db = m_shipped->connection();
    Transaction transaction(db); // nothing of it stays
    db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo (GroupName) VALUES (?)"), QStringLiteral("Friends"));
    // This insert has to succeed: the table itself does not forbid names that differ only in case.
    db.execute(QStringLiteral("INSERT INTO MYN_GroupInfo (GroupName) VALUES (?)"), QStringLiteral("FRIENDS"));
    // A name given in another case finds the group, as the duplicate check expects.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_GroupInfo WHERE GroupName = ?"),
                           QStringLiteral("friends"))
                 .toInt(),
             2);
    // DISTINCT follows the column's collation, so the two spellings count as one name.
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(DISTINCT GroupName) FROM MYN_GroupInfo")).toInt(), 1);
    // The lunar birthday column added by the upgrade compares the same way.
    const QString file = m_home->file(QStringLiteral("v1case.mdb"));
    QVERIFY(makeDatabase(file, m_version1Sql));
    AppDatabase app(file);
    QVERIFY(app.open());
    QVERIFY(tableSql(app.connection(), QStringLiteral("MYN_ClientInfo"))
                .contains(QLatin1String("CnCalendar TEXT COLLATE NOCASE")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because a Q_OBJECT class declared in a .cpp file needs its generated code compiled in the
// same unit, after the class.
QTEST_GUILESS_MAIN(TestSchema)
#include "TestSchema.moc"
