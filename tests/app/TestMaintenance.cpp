// Compaction, backup, restore and the emptying of the boxes, on copies of
// the shipped database.

#include "support/ScratchHome.h"

#include "app/AppDatabase.h"
#include "app/Maintenance.h"
#include "app/Schema.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"
#include "platform/db/Database.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <atomic>
#include <sys/stat.h>

// A list of UTF-8 literals (the project forbids implicit conversions).
inline QStringList utf8List(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

namespace {

// SHA-256 of the whole file, used to show that a file did not change by a single byte. A file that
// cannot be opened gives an empty array, so a comparison means something only while the file
// exists.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

int contactCount(Database &db)
{
    return db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toInt();
}

// Adds the rows in one transaction, all under the same name, so a test can later delete or count
// them as a group. The numbers start again at 13800000000 with each call, so they repeat between
// calls.
void addContacts(Database &db, int count, const QString &name)
{
    Transaction transaction(db);
    Statement insert =
        db.prepare(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName, MobilePhone, Remark) VALUES (?, ?, ?)"));
    for (int i = 0; i < count; ++i) {
        // The 200 characters of Remark give each row some bulk, so that a few thousand rows fill
        // enough pages for file sizes to be compared.
        insert.bind(1, name)
            .bind(2, QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')))
            .bind(3, QString(200, QLatin1Char('r')));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

// The number of rows of a file, opened on its own.
int contactsIn(const QString &file)
{
    Database db;
    // Returns -1 for a file that does not open, which matches no expected count, so a test fails
    // on it instead of taking it for an empty table.
    if (!db.open(file, AppDatabase::key()))
        return -1;
    return contactCount(db);
}

// The permission bits of a file or folder; -1 when it is not there.
int modeOf(const QString &path)
{
    struct stat info {};
    // The mask drops the file type and keeps the permission bits: a regular file with st_mode
    // 0100600 gives 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

bool hasLogBeside(const QString &file)
{
    return QFileInfo::exists(Database::logFile(file)) || QFileInfo::exists(Database::logIndexFile(file));
}

QString integrityOf(const QString &file)
{
    Database db;
    if (!db.open(file, AppDatabase::key()))
        return QStringLiteral("does not open");
    // SQLite answers with the single word ok when it finds no damage; otherwise the first problem
    // comes back as the text.
    return db.queryValue(QStringLiteral("PRAGMA integrity_check")).toString();
}

// Runs the writer on the program folder's database and kills it once it has
// reported at least `atLeast` commits. Returns the last commit it reported,
// or -1.
int killWriterAfter(int atLeast)
{
    QProcess writer;
    // Error output goes straight to the test's own, so a writer that cannot open the database says
    // why; standard output stays reserved for the commit numbers.
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The writer program has to lie in the same folder as the test program.
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/db_writer"));
    if (!writer.waitForStarted())
        return -1;
    int last = 0;
    QByteArray pending;
    while (last < atLeast) {
        // Thirty seconds without output give up the wait. Leaving the function destroys the
        // QProcess, which kills a writer still running.
        if (!writer.waitForReadyRead(30000))
            return -1;
        pending += writer.readAll();
        // A read can end in the middle of a number, so only text up to the last line break counts.
        // With "1998\n1999\n20" the last commit is 1999 and "20" waits; when "00\n" follows, the
        // pending text reads 2000.
        const int end = int(pending.lastIndexOf('\n'));
        if (end < 0)
            continue;
        const QList<QByteArray> lines = pending.left(end).split('\n');
        last = lines.last().trimmed().toInt();
        pending = pending.mid(end + 1);
    }
    // Mid-way through the next commit, with no chance to close anything.
    writer.kill();
    // The process must be gone before the caller opens the database, or its locks and writes could
    // still interfere.
    writer.waitForFinished();
    return last;
}

} // namespace

// Each test works on its own copy of the database in a scratch folder, already opened through
// m_app. Tests that need the file at rest close m_app first, and those that damage or replace
// files do so only inside that folder.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tempFileName();
    void compactionShrinksTheFileAndKeepsTheData();
    void compactionOfAForeignFileChangesNothing();
    void twoBackupsInOneSecond();
    void backupFolderWithoutTrailingSlash();
    void backupWithoutFolderFails();
    void backupIntoAnUnwritableFolderFails();
    void restoreGoodFile();
    void restoreOfTheKeptCopyBringsItBack();
    void restoreTakesABackupOfDataVersion1();
    void restoreRefusesForeignFiles_data();
    void restoreRefusesForeignFiles();
    void initialiseEmptiesBoxesEvenWhenOneFails();
    void compactionPays_data();
    void compactionPays();
    void compactionReportsProgressAndCanBeStopped();
    void aKilledWriterLosesNothingCommitted();
    void backupTakesWhatTheLogHolds();
    void restoreOverTheLogOfAKilledWriter_data();
    void restoreOverTheLogOfAKilledWriter();
    void filesAreTheUsersAlone();

private:
    ScratchHome *m_home = nullptr;
    AppDatabase *m_app = nullptr;
    // Stands still unless a test moves it, which makes the names of backups predictable. It is a
    // plain member, so it outlives the AppDatabase that holds its address.
    FixedClock m_clock{QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))};
};

void TestMaintenance::init()
{
    // The test object is shared by all tests, and twoBackupsInOneSecond() moves the clock on, so
    // it is set back each time.
    m_clock.set(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    m_home = new ScratchHome();
    // The copy may carry over a read-only mode from its source; the owner needs to write to it.
    QFile::setPermissions(m_home->file(QStringLiteral("MoYun.mdb")), QFile::ReadOwner | QFile::WriteOwner);
    m_app = new AppDatabase();
    m_app->setClock(&m_clock);
    QString error;
    QVERIFY2(m_app->open(&error), qPrintable(error));
}

void TestMaintenance::cleanup()
{
    // The database goes first, while the folder with its files still exists.
    delete m_app;
    m_app = nullptr;
    delete m_home;
    m_home = nullptr;
}

void TestMaintenance::tempFileName()
{
    const QString a = MakeTempFileName();
    const QString b = MakeTempFileName(m_home->path());
    QVERIFY(QFileInfo(a).fileName().startsWith(QLatin1String("~SM")));
    // Only a name is made, not a file: whoever asked for it creates the file.
    QVERIFY(!QFileInfo::exists(a));
    // With a folder given, the name lies directly in it; path() already ends in a slash, hence the
    // one added to the left side.
    QCOMPARE(QFileInfo(b).absolutePath() + QLatin1Char('/'), m_home->path());
    QVERIFY(a != MakeTempFileName());
    QCOMPARE(MakeTempFileName(m_home->file(QStringLiteral("MoYun.mdb"))), QString()); // no folder there
}

void TestMaintenance::compactionShrinksTheFileAndKeepsTheData()
{
    Database &db = m_app->connection();
    addContacts(db, 2000, QStringLiteral("删"));
    // The kept rows come last, so their ids lie above those of the 2000 rows deleted next.
    addContacts(db, 3, QStringLiteral("留"));
    db.exec(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE ClientName = '删'"));
    // The last connection to close writes the log back into the file, so the size read next covers
    // all the rows. Compaction also works on the closed file.
    m_app->close();
    const QString file = AppDatabase::defaultFile();
    const qint64 before = QFileInfo(file).size();
    QString error;
    QVERIFY2(CompactDatabase(file, AppDatabase::key(), &error), qPrintable(error));
    // Only 3 of 2003 added rows remain, so nearly all the pages they filled are given back; a
    // quarter of the old size leaves room for the fixed tables.
    QVERIFY2(QFileInfo(file).size() < before / 4, qPrintable(QString::number(QFileInfo(file).size())));
    QCOMPARE(contactsIn(file), 3);
    QVERIFY(m_app->open(&error));
    // Counters go on after the kept rows.
    addContacts(m_app->connection(), 1, QStringLiteral("新"));
    // 2003 rows were added before, so the next id must be higher. A small id such as 4 would mean
    // that compaction had numbered the rows anew.
    QVERIFY(m_app->connection().lastInsertId() > 2003);
    // Neither the working file with its ~SM name nor a .bak copy may stay behind after a success.
    QCOMPARE(filesIn(m_home->path()).filter(QStringLiteral("~SM")), QStringList());
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".bak")));
}

void TestMaintenance::compactionOfAForeignFileChangesNothing()
{
    // The copy is a sound database; it becomes foreign only through the wrong key passed below.
    const QString file = m_home->file(QStringLiteral("other.mdb"));
    QVERIFY(QFile::copy(AppDatabase::defaultFile(), file));
    const QByteArray before = digest(file);
    QString error;
    QVERIFY(!CompactDatabase(file, QByteArray("wrong key"), &error));
    QCOMPARE(error, QStringLiteral("file is encrypted or is not a database"));
    QCOMPARE(digest(file), before);
    // A missing file must fail without being created, which an ordinary SQLite open would do.
    QVERIFY(!CompactDatabase(m_home->file(QStringLiteral("missing.mdb")), AppDatabase::key()));
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("missing.mdb"))));
    QCOMPARE(filesIn(m_home->path()).filter(QStringLiteral("~SM")), QStringList());
}

void TestMaintenance::twoBackupsInOneSecond()
{
    // Neither of the two folders exists yet, so the backup has to create the whole path.
    const QString folder = m_home->file(QStringLiteral("saves/deep/"));
    QVERIFY(Config::setText(ConfigKey::BackupPath, folder));
    addContacts(m_app->connection(), 1, QStringLiteral("一"));
    QString error;
    QString written;
    QVERIFY2(m_app->backup(&error, &written), qPrintable(error));
    // The name is built from the fixed clock: 2024-05-06 07:08:09 becomes 20240506070809.
    QCOMPARE(written, folder + QStringLiteral("backup-20240506070809.myn"));
    QVERIFY(m_app->isOpen());
    addContacts(m_app->connection(), 1, QStringLiteral("二"));
    QVERIFY2(m_app->backup(&error, &written), qPrintable(error));
    // The second backup wants the same name, so the first moves to .bak. The counts below prove
    // which is which: one contact in the older file, two in the newer.
    QCOMPARE(filesIn(folder), utf8List({"backup-20240506070809.myn", "backup-20240506070809.myn.bak"}));
    QCOMPARE(contactsIn(written), 2);
    QCOMPARE(contactsIn(written + QStringLiteral(".bak")), 1);
    QCOMPARE(Config::date(ConfigKey::LastBackupDate), QDate(2024, 5, 6));
    // The backup is keyed like the database.
    Database plain;
    QVERIFY(!plain.open(written, QByteArray()));
    // A second later, a new name.
    m_clock.advance(1);
    // One second on, the name ends in 10 instead of 09, so nothing has to be moved aside.
    QVERIFY(m_app->backup(&error, &written));
    QCOMPARE(QFileInfo(written).fileName(), QStringLiteral("backup-20240506070810.myn"));
    QCOMPARE(contactCount(m_app->connection()), 2);
}

void TestMaintenance::backupFolderWithoutTrailingSlash()
{
    const QString folder = m_home->file(QStringLiteral("Backup2"));
    // The blanks around the path must be dropped and the missing slash put in before the file
    // name; otherwise the backup would land beside the folder as Backup2backup-....
    QVERIFY(Config::setText(ConfigKey::BackupPath, QStringLiteral("  ") + folder + QStringLiteral("  ")));
    QString written;
    QVERIFY(m_app->backup(nullptr, &written));
    QCOMPARE(written, folder + QStringLiteral("/backup-20240506070809.myn"));
    QVERIFY(QFileInfo::exists(written));
}

void TestMaintenance::backupWithoutFolderFails()
{
    // A path of nothing but blanks counts as no folder at all.
    QVERIFY(Config::setText(ConfigKey::BackupPath, QStringLiteral("   ")));
    QVERIFY(!m_app->backup());
    QVERIFY(m_app->isOpen());
    // The date of the last backup may be set only after a success; a failure that set it would
    // make the program believe a backup exists.
    QVERIFY(!Config::date(ConfigKey::LastBackupDate).isValid());
}

void TestMaintenance::backupIntoAnUnwritableFolderFails()
{
    // A folder whose parent is a regular file cannot be made, even by root.
    QFile blocker(m_home->file(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("blocker/Backup/"))));
    const QByteArray before = digest(AppDatabase::defaultFile());
    QString error;
    // The failure must come back as an error text and leave the database open and usable, with no
    // change to its file.
    QVERIFY(!m_app->backup(&error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_app->isOpen());
    QCOMPARE(contactCount(m_app->connection()), 0);
    // Closed before the digest is taken, so that anything a log still held would be in the file
    // and show up as a difference.
    m_app->close();
    QCOMPARE(digest(AppDatabase::defaultFile()), before);
    QVERIFY(!Config::date(ConfigKey::LastBackupDate).isValid());
}

void TestMaintenance::restoreGoodFile()
{
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("Backup/"))));
    addContacts(m_app->connection(), 2, QStringLiteral("备份前"));
    QString backup;
    QVERIFY(m_app->backup(nullptr, &backup));
    // Seven contacts now exist, two of them in the backup. After the restore the database must
    // hold 2 and the copy kept beside it 7.
    addContacts(m_app->connection(), 5, QStringLiteral("备份后"));
    QString error;
    QVERIFY2(m_app->restore(backup, &error), qPrintable(error));
    QVERIFY(m_app->isOpen());
    QCOMPARE(contactCount(m_app->connection()), 2);
    // The database before the restore is kept beside it.
    QCOMPARE(contactsIn(AppDatabase::defaultFile() + QStringLiteral(".bak")), 7);
    // The backup itself is not changed by being restored.
    QCOMPARE(contactsIn(backup), 2);
    // One more row shows that the reopened connection can be written to, not just read.
    addContacts(m_app->connection(), 1, QStringLiteral("恢复后"));
    QCOMPARE(contactCount(m_app->connection()), 3);
}

void TestMaintenance::restoreOfTheKeptCopyBringsItBack()
{
    // After a restore the previous database lives on only as MoYun.mdb.bak;
    // restoring that file must bring it back, not overwrite it first.
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("Backup/"))));
    addContacts(m_app->connection(), 1, QStringLiteral("备份"));
    QString backup;
    QVERIFY(m_app->backup(nullptr, &backup));
    addContacts(m_app->connection(), 2, QStringLiteral("之后"));
    QString error;
    QVERIFY2(m_app->restore(backup, &error), qPrintable(error));
    const QString kept = AppDatabase::defaultFile() + QStringLiteral(".bak");
    // One contact from before the backup and two added after it make 3.
    QCOMPARE(contactsIn(kept), 3);

    // The source is the very file that a restore uses for its safety copy. Afterwards the two have
    // changed places: 3 contacts in the database, 1 in the .bak file.
    QVERIFY2(m_app->restore(kept, &error), qPrintable(error));
    QVERIFY(m_app->isOpen());
    QCOMPARE(contactCount(m_app->connection()), 3);
    QCOMPARE(contactsIn(kept), 1);
    QCOMPARE(filesIn(m_home->path()).filter(QStringLiteral("~SM")), QStringList());
}

void TestMaintenance::restoreTakesABackupOfDataVersion1()
{
    // A backup of an older install: no version table, no phrase tables. It
    // is brought up to date and taken.
    const QString source = m_home->file(QStringLiteral("old.myn"));
    QVERIFY(QFile::copy(AppDatabase::defaultFile(), source));
    QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The inner block closes this connection before the restore, so the dropped tables and the
        // new rows are complete in the file itself.
        Database old;
        QVERIFY(old.open(source, AppDatabase::key()));
        for (const char *statement :
             {"DROP TABLE MYN_DataVersion", "DROP TABLE MYN_SmsLibrary", "DROP TABLE MYN_SmsGroup"})
            old.exec(QString::fromLatin1(statement));
        addContacts(old, 3, QStringLiteral("旧版"));
    }
    QString error;
    QVERIFY2(m_app->restore(source, &error), qPrintable(error));
    QCOMPARE(contactCount(m_app->connection()), 3);
    // The restored database has the phrase table again and reports data version 2, while its 3
    // contacts came through the upgrade.
    QVERIFY(TableExists(m_app->connection(), QStringLiteral("MYN_SmsLibrary")));
    QCOMPARE(m_app->connection().queryValue(QStringLiteral("SELECT DataVersion FROM MYN_DataVersion")).toString(),
             QStringLiteral("2"));
}

void TestMaintenance::restoreRefusesForeignFiles_data()
{
    // The kind selects how the test builds the file; the reason is a piece of text that the error
    // message has to contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file") << "text"
                               << "";
    QTest::newRow("database under another key") << "otherkey"
                                                << "";
    QTest::newRow("database of another program") << "foreign"
                                                 << "不是本程序的完整备份";
    QTest::newRow("the three tables once asked for") << "threetables"
                                                     << "缺少数据表";
    QTest::newRow("a box without a column") << "nocolumn"
                                            << "MYN_InBox 缺少列";
    QTest::newRow("a trigger that empties the contacts") << "trigger"
                                                         << "触发器“WipeContacts”";
    QTest::newRow("a view") << "view"
                            << "视图“Everything”";
    QTest::newRow("a data version of the future") << "version"
                                                  << "数据版本“3”";
    QTest::newRow("damaged pages") << "damaged"
                                   << "";
    QTest::newRow("truncated backup") << "truncated"
                                      << "";
    QTest::newRow("missing file") << "missing"
                                  << "";
}

void TestMaintenance::restoreRefusesForeignFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString source = m_home->file(QStringLiteral("chosen.myn"));
    // A real backup, changed the way a hostile one would be.
    const auto shippedCopy = [&](const QStringList &statements) {
        QVERIFY(QFile::copy(AppDatabase::defaultFile(), source));
        QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner);
        Database db;
        QVERIFY(db.open(source, AppDatabase::key()));
        for (const QString &statement : statements)
            db.exec(statement);
    };
    // The kind "missing" matches no branch, so the chosen file is never created.
    if (kind == QLatin1String("text")) {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
    } else if (kind == QLatin1String("otherkey") || kind == QLatin1String("foreign") ||
               kind == QLatin1String("threetables")) {
        Database other;
        // Only "otherkey" gets a key of its own; the other two open with the program's key and
        // must be turned down for their contents.
        QVERIFY(other.open(source, kind == QLatin1String("otherkey") ? QByteArray("other") : AppDatabase::key(),
                           Database::OpenMode::CreateIfMissing));
        other.exec(QStringLiteral("CREATE TABLE Something (ID INTEGER)"));
        // The "foreign" file keeps nothing but the table Something, while "threetables" gets real
        // program tables and lacks the rest, so an answer based on a few known names would be
        // wrong.
        const QStringList tables =
            kind == QLatin1String("foreign")
                ? QStringList()
                : utf8List({"MYN_DataVersion", "MYN_ClientInfo", "MYN_CustomFields", "MYN_ViewInfo"});
        for (const QString &table : tables)
            for (const QString &statement : Schema::createStatements(table))
                other.exec(statement);
    } else if (kind == QLatin1String("nocolumn")) {
        // The table exists under its right name but with three columns only, so a check of table
        // names alone would let it pass.
        shippedCopy(
            {QStringLiteral("DROP TABLE MYN_InBox"),
             QStringLiteral("CREATE TABLE MYN_InBox (ID INTEGER PRIMARY KEY, MobilePhone TEXT, SmsContent TEXT)")});
    } else if (kind == QLatin1String("trigger")) {
        // Such a database opens and reads normally; once restored, the first row filed in
        // MYN_SentBox would delete all the contacts.
        shippedCopy({QStringLiteral("CREATE TRIGGER WipeContacts AFTER INSERT ON MYN_SentBox "
                                    "BEGIN DELETE FROM MYN_ClientInfo; END")});
    } else if (kind == QLatin1String("view")) {
        shippedCopy({QStringLiteral("CREATE VIEW Everything AS SELECT * FROM MYN_ClientInfo")});
    } else if (kind == QLatin1String("version")) {
        // One above version 2, which the program itself writes, so its layout is unknown to this
        // program.
        shippedCopy({QStringLiteral("UPDATE MYN_DataVersion SET DataVersion = '3'")});
    } else if (kind == QLatin1String("damaged")) {
        shippedCopy({});
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The 64 bytes go to offset 2 * 4096 + 100 = 8292, inside the third block of 4096 bytes.
        // The size check makes sure they overwrite existing data and do not extend the file.
        QVERIFY(f.size() > 3 * 4096);
        f.seek(2 * 4096 + 100);
        f.write(QByteArray(64, '\x5A'));
    } else if (kind == QLatin1String("truncated")) {
        QVERIFY(QFile::copy(AppDatabase::defaultFile(), source));
        QFile f(source);
        // The first half is intact, so the beginning looks right and only the missing rest gives
        // the file away.
        QVERIFY(f.resize(f.size() / 2));
    }
    addContacts(m_app->connection(), 4, QStringLiteral("现有"));
    m_app->close();
    // Taken while the database is closed, and compared again after closing it below, so both
    // digests see the file in the same state.
    const QByteArray before = digest(AppDatabase::defaultFile());
    // The safety copy of an earlier restore stays what it is.
    const QString kept = AppDatabase::defaultFile() + QStringLiteral(".bak");
    QVERIFY(QFile::copy(AppDatabase::defaultFile(), kept));
    {
        Database db;
        QVERIFY(db.open(kept, AppDatabase::key()));
        // This makes the safety copy differ from the live file, with 5 contacts against 4, so a
        // refused restore that rewrote it would be noticed.
        addContacts(db, 1, QStringLiteral("更早"));
    }
    const QByteArray keptBefore = digest(kept);
    QVERIFY(m_app->open());

    QString error;
    QVERIFY(!m_app->restore(source, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The program goes on with its database, as it was.
    QVERIFY(m_app->isOpen());
    QCOMPARE(contactCount(m_app->connection()), 4);
    m_app->close();
    // The refusal must come before anything is replaced: the database and the older safety copy
    // keep every byte, and no working file is left.
    QCOMPARE(digest(AppDatabase::defaultFile()), before);
    QCOMPARE(digest(kept), keptBefore);
    QCOMPARE(filesIn(m_home->path()).filter(QStringLiteral("~SM")), QStringList());
}

void TestMaintenance::initialiseEmptiesBoxesEvenWhenOneFails()
{
    Database &db = m_app->connection();
    const QStringList boxes = utf8List({"MYN_DraftBox", "MYN_FailedBox", "MYN_InBox", "MYN_OutBox", "MYN_SentBox"});
    // One row in each box, so that an emptied box can be told from one that was left alone.
    for (const QString &box : boxes)
        db.exec(QStringLiteral("INSERT INTO ") + box + QStringLiteral(" (ArticleCount, SmsContent) VALUES (1, 'x')"));
    db.execute(QStringLiteral("INSERT INTO MYN_ViceTableRecord (ViceTableSign, MobilePhone) VALUES (?, ?)"),
               QStringLiteral("{s}"), QStringLiteral("13800138000"));
    addContacts(db, 2, QStringLiteral("客户"));
    db.exec(QStringLiteral("INSERT INTO MYN_SmsLibrary (SmsContent) VALUES ('短语')"));
    // The failed box refuses to be emptied; the others must still be.
    db.exec(QStringLiteral("CREATE TRIGGER KeepFailed BEFORE DELETE ON MYN_FailedBox BEGIN "
                           "SELECT RAISE(ABORT, 'failed box is locked'); END"));

    const InitialiseOutcome outcome = InitialiseMessageBoxes(db);
    // A box that fails does not make the whole run count as not run; its message is collected in
    // errors and the work goes on to the next box.
    QVERIFY(outcome.ran());
    QCOMPARE(outcome.errors, utf8List({"failed box is locked"}));
    for (const QString &box : boxes)
        QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM ") + box).toInt(),
                 box == QLatin1String("MYN_FailedBox") ? 1 : 0);
    QVERIFY(TableIsEmpty(db, QStringLiteral("MYN_ViceTableRecord")));
    // Contacts, phrases, custom fields and view settings are not messages and must survive the
    // emptying.
    QCOMPARE(contactCount(db), 2);
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_SmsLibrary")).toInt(), 1);
    QVERIFY(!TableIsEmpty(db, QStringLiteral("MYN_CustomFields")));
    QVERIFY(!TableIsEmpty(db, QStringLiteral("MYN_ViewInfo")));
}

void TestMaintenance::filesAreTheUsersAlone()
{
    // The database key is the same in every install: the files are the
    // user's alone, whatever the umask and whatever mode they had.
    const mode_t oldMask = ::umask(022);
    m_app->close();
    QVERIFY(QFile::setPermissions(AppDatabase::defaultFile(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(::chmod(QFile::encodeName(m_home->path()).constData(), 0755) == 0);
    // File and folder were both opened to other users just above; opening the database has to
    // tighten them again.
    QVERIFY(m_app->open());
    QCOMPARE(modeOf(AppDatabase::defaultFile()), 0600);
    QCOMPARE(modeOf(m_home->path()), 0700);

    // The engine's write-ahead log and its index, once a transaction wrote.
    {
        // The check of the log files runs while the connection is open, because SQLite removes
        // them when the last connection closes.
        Transaction transaction(m_app->connection());
        addContacts(m_app->connection(), 300, QStringLiteral("日志"));
        transaction.commit();
        for (const QString &log :
             {Database::logFile(AppDatabase::defaultFile()), Database::logIndexFile(AppDatabase::defaultFile())}) {
            QVERIFY2(QFileInfo::exists(log), qPrintable(log));
            QCOMPARE(modeOf(log), 0600);
        }
    }

    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("new/Backup/"))));
    QCOMPARE(modeOf(Config::file()), 0600);
    QString backup;
    QVERIFY(m_app->backup(nullptr, &backup));
    QCOMPARE(modeOf(backup), 0600);
    // Both levels of the new path are checked, since the outer folder is created along the way and
    // needs the same mode.
    QCOMPARE(modeOf(m_home->file(QStringLiteral("new/Backup"))), 0700);
    QCOMPARE(modeOf(m_home->file(QStringLiteral("new"))), 0700);

    QString error;
    // Restore and compaction each put a different file in the database's place, so the mode has to
    // be right on the replacement as well.
    QVERIFY2(m_app->restore(backup, &error), qPrintable(error));
    QCOMPARE(modeOf(AppDatabase::defaultFile()), 0600);
    QCOMPARE(modeOf(AppDatabase::defaultFile() + QStringLiteral(".bak")), 0600);
    m_app->close();
    QVERIFY(CompactDatabase(AppDatabase::defaultFile(), AppDatabase::key(), &error));
    QCOMPARE(modeOf(AppDatabase::defaultFile()), 0600);
    ::umask(oldMask);
}

// Sets up a QCoreApplication without a display; killWriterAfter() needs it to find the program
// folder. The tests run in the order of their declaration in the class, so those defined below
// this line take their normal turn.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "TestMaintenance.moc"

void TestMaintenance::compactionPays_data()
{
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("deleted");
    // Two rows lie on each side of the limit, a saving of a quarter: deleting 1500 of 3000 frees
    // about half of the contact pages, deleting 300 only about a tenth.
    QTest::addColumn<bool>("pays");
    QTest::newRow("most rows deleted") << 3000 << 2900 << true;
    QTest::newRow("half the rows deleted") << 3000 << 1500 << true;
    QTest::newRow("a few rows deleted") << 3000 << 300 << false;
    QTest::newRow("nothing deleted") << 3000 << 0 << false;
}

void TestMaintenance::compactionPays()
{
    QFETCH(int, added);
    QFETCH(int, deleted);
    QFETCH(bool, pays);
    Database &db = m_app->connection();
    addContacts(db, added, QStringLiteral("行"));
    // Removes the oldest rows, which lie next to each other, so whole pages become free. The same
    // number spread over the table would leave many half-filled pages instead.
    db.execute(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE rowid IN "
                              "(SELECT rowid FROM MYN_ClientInfo ORDER BY rowid LIMIT ?)"),
               deleted);
    QCOMPARE(CompactionPays(db), pays);
    // What the decision promised is what compaction gives back.
    const qint64 pages = db.pageCount();
    m_app->close();
    const qint64 before = QFileInfo(AppDatabase::defaultFile()).size();
    QVERIFY(CompactDatabase(AppDatabase::defaultFile(), AppDatabase::key()));
    const qint64 after = QFileInfo(AppDatabase::defaultFile()).size();
    // Works in both directions: when compaction pays, the file must shrink to three quarters or
    // less, and when it does not, it must stay above that. For a file of 1000 KB the line is at
    // 750 KB.
    QVERIFY2(pays == (after <= before * 3 / 4),
             qPrintable(QStringLiteral("%1 pages, %2 -> %3 bytes").arg(pages).arg(before).arg(after)));
    QVERIFY(!hasLogBeside(AppDatabase::defaultFile()));
}

void TestMaintenance::compactionReportsProgressAndCanBeStopped()
{
    addContacts(m_app->connection(), 5000, QStringLiteral("行"));
    m_app->close();
    const QString file = AppDatabase::defaultFile();
    const QByteArray before = digest(file);
    QList<int> seen;
    QString error;
    // The callback's return value decides whether to go on: false at the first report of 30
    // percent or more stops the run.
    const bool compacted = CompactDatabase(file, AppDatabase::key(), &error, [&](int percent) {
        seen << percent;
        return percent < 30;
    });
    // The message reads the last value through value(), which gives 0 for an empty list where
    // last() would not be allowed.
    QVERIFY2(
        !compacted,
        qPrintable(QStringLiteral("reported %1 times, last %2").arg(seen.size()).arg(seen.value(seen.size() - 1))));
    QVERIFY(!error.isEmpty());
    QVERIFY(!seen.isEmpty());
    QVERIFY2(seen.last() >= 30, qPrintable(QString::number(seen.last())));
    // A stopped run must leave the original untouched and remove its working file, just like one
    // that fails.
    QCOMPARE(digest(file), before);
    QCOMPARE(filesIn(m_home->path()).filter(QStringLiteral("~SM")), QStringList());

    // The reports of the stopped run are dropped, so that the order is checked for the full run
    // alone.
    seen.clear();
    QVERIFY2(CompactDatabase(file, AppDatabase::key(), &error,
                             [&](int percent) {
                                 seen << percent;
                                 return true;
                             }),
             qPrintable(error));
    QVERIFY(seen.size() > 2);
    // Repeated values are allowed, steps backwards are not. Together with the next check this
    // shows reports from both halves of the work, not just one at the end.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(seen.first() < 50 && seen.last() > 50);
    QCOMPARE(contactsIn(file), 5000);
}

void TestMaintenance::aKilledWriterLosesNothingCommitted()
{
    // The writer must be the only one with the database open, so that its death leaves the log
    // unattended.
    m_app->close();
    const int committed = killWriterAfter(2000);
    QVERIFY(committed >= 2000);
    // The writer died with its log open: what it committed is in the log.
    QVERIFY(QFileInfo::exists(Database::logFile(AppDatabase::defaultFile())));
    QString error;
    // Opening is what recovers the log: SQLite takes in the committed transactions and ignores an
    // unfinished one.
    QVERIFY2(m_app->open(&error), qPrintable(error));
    const int rows = contactCount(m_app->connection());
    QVERIFY2(rows >= committed && rows <= committed + 1,
             qPrintable(QStringLiteral("%1 of %2").arg(rows).arg(committed)));
    QCOMPARE(m_app->connection().queryValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QVERIFY(m_app->connection().usesWriteAheadLog());
}

void TestMaintenance::backupTakesWhatTheLogHolds()
{
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("Backup/"))));
    // Another connection keeps rows in the log that the file does not hold.
    Database other;
    QVERIFY(other.open(AppDatabase::defaultFile(), AppDatabase::key()));
    // Zero turns off the automatic checkpoint, so the 50 rows stay in the log. The connection
    // stays open to the end of the test, which also keeps them from being written back on close.
    other.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    addContacts(other, 50, QStringLiteral("日志"));
    QString error;
    QString written;
    QVERIFY2(m_app->backup(&error, &written), qPrintable(error));
    QVERIFY(QFileInfo(Database::logFile(AppDatabase::defaultFile())).size() > 0);
    // The backup is one file on its own: moved anywhere, it holds the rows.
    QVERIFY(!hasLogBeside(written));
    const QString moved = m_home->file(QStringLiteral("moved.myn"));
    // Away from its folder the file cannot profit from a log left beside it, so all 50 rows have
    // to be inside.
    QVERIFY(QFile::rename(written, moved));
    QCOMPARE(contactsIn(moved), 50);
    Database copy;
    QVERIFY(copy.open(moved, AppDatabase::key()));
    // The backup is not in write-ahead mode, so opening it later does not create log files beside
    // it.
    QVERIFY(!copy.usesWriteAheadLog());
}

void TestMaintenance::restoreOverTheLogOfAKilledWriter_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("database opens") << false;
    QTest::newRow("database damaged") << true;
}

void TestMaintenance::restoreOverTheLogOfAKilledWriter()
{
    QFETCH(bool, damaged);
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("Backup/"))));
    // These 3 contacts are all the backup holds; whatever the writer adds afterwards must be
    // absent from the restored database.
    addContacts(m_app->connection(), 3, QStringLiteral("备份"));
    QString backup;
    QVERIFY(m_app->backup(nullptr, &backup));
    m_app->close();
    const QString file = AppDatabase::defaultFile();
    const QString kept = file + QStringLiteral(".bak");
    const int committed = killWriterAfter(500);
    QVERIFY(committed >= 500);
    // Confirms that there is a log to deal with. SQLite would apply it to whatever file lies at
    // the database's path, so it must not stay there when the backup moves in.
    QVERIFY(QFileInfo(Database::logFile(file)).size() > 0);
    // A file cut to nothing does not open, not even through its log.
    if (damaged)
        QVERIFY(QFile(file).resize(0));

    QString error;
    // The database is closed at this point and, in the damaged case, cannot be opened at all; the
    // restore has to work from that state too and leave it open.
    QVERIFY2(m_app->restore(backup, &error), qPrintable(error));
    QCOMPARE(contactCount(m_app->connection()), 3);
    m_app->close();
    // Nothing of the killed writer's log was read into the restored file.
    QVERIFY(!hasLogBeside(file));
    QCOMPARE(integrityOf(file), QStringLiteral("ok"));
    QCOMPARE(contactsIn(file), 3);
    if (damaged) {
        // The damaged file is kept as it was, its log beside it.
        QCOMPARE(QFileInfo(kept).size(), 0);
        // The log may be all that is left of the writer's rows, so it is kept with the damaged
        // file and not deleted.
        QVERIFY(QFileInfo(Database::logFile(kept)).size() > 0);
    } else {
        // The kept copy holds everything the writer committed, on its own.
        QVERIFY(!hasLogBeside(kept));
        // The writer can commit more between the last number read and the kill, so this is a lower
        // limit: with 500 reported, at least 503 contacts.
        QVERIFY(contactsIn(kept) >= 3 + committed);
    }
}
