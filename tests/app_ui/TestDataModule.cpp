// The data module: its creation (gateway client, held settings, skins), the
// database open with the engine's message on bad files, and the box
// initialisation behind "数据库初始化".

#include "support/ScratchHome.h"

#include "app/Session.h"
#include "app/ui/MYNDM.h"
#include "gateway/BCS_API.h"
#include "gateway/ResultCodes.h"
#include "platform/ConfigKeys.h"
#include "platform/IniFile.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

namespace {

// Creates the parent folder first, so a nested name such as Skins/Blue/Night/n.ini works in a
// fresh home. A failed open marks the test as failed, but QVERIFY returns just from this helper
// and the caller runs on. The content is flushed when the local QFile is destroyed at the end.
void writeFile(const QString &name, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Keeps listing order and duplicates, so one comparison checks the whole order. The names carry no
// folder: two skins called a.skn look alike here and are told apart by position.
QStringList fileNames(const SkinList &skins)
{
    QStringList names;
    for (const SkinItem &item : skins.items())
        names << item.fileName;
    return names;
}

} // namespace

// Each test prepares files and settings in a scratch home, then creates its own TDMMYN, because
// the constructor is what reads them. Dialogs are recorded by DialogScript instead of being shown,
// and the tests read those records back. The module is also reachable through the global DMMYN
// while it lives.
class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void creationConfiguresTheGatewayClient();
    void creationReadsHeldSettings();
    void skinsAreListedInFolderOrder();
    void chosenSkinIsApplied();
    void missingChosenSkinLeavesTheBuiltInOne();
    void openDatabase();
    void openDatabaseFailures_data();
    void openDatabaseFailures();
    void initialiseAsksFirst();
    void destructionClosesTheConnection();
    void exitCompactsOnlyWhenItPays_data();
    void exitCompactsOnlyWhenItPays();
    void resultMessages();

private:
    // Owned by the fixture: made in init() and deleted in cleanup(), so no test sees files or
    // settings of another.
    ScratchHome *m_home = nullptr;
};

void TestDataModule::initTestCase()
{
    qputenv("MOYUN_GATEWAY", "127.0.0.1:18001");
}

// Runs before each test and each data row. The home comes with a MoYun.mdb, which openDatabase()
// opens as it is and openDatabaseFailures() damages.
void TestDataModule::init()
{
    m_home = new ScratchHome();
    DialogScript::enable();
}

void TestDataModule::cleanup()
{
    DialogScript::disable();
    // The style sheet belongs to the application, not to the module, so a skin applied in one test
    // would otherwise reach the next.
    qApp->setStyleSheet(QString());
    delete m_home;
}

void TestDataModule::creationConfiguresTheGatewayClient()
{
    // Written before the module exists: the constructor turns these into LinkType and ProxyHost.
    QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetType"), QStringLiteral("1")));
    QVERIFY(WriteIniString(Config::file(), QStringLiteral("NetSet"), QStringLiteral("NetAddress"),
                           QStringLiteral("10.0.0.7")));
    // Values a fresh session would not have, so the checks below prove that creation resets them.
    Session::IsOnline = true;
    Session::BalancePoints = 500;
    TDMMYN dm;
    QCOMPARE(DMMYN, &dm);
    // The host and port come from the environment variable, the proxy host from the settings file.
    // No proxy port is written in this test, so 1080 is what creation settles on by itself.
    QCOMPARE(dm.BCS_API()->Host, QStringLiteral("127.0.0.1"));
    QCOMPARE(dm.BCS_API()->Port, 18001);
    QCOMPARE(dm.BCS_API()->LinkType, 1);
    QCOMPARE(dm.BCS_API()->ProxyHost, QStringLiteral("10.0.0.7"));
    QCOMPARE(dm.BCS_API()->ProxyPort, 1080);
    QVERIFY(!Session::IsOnline);
    QCOMPARE(Session::BalancePoints, 0);
    QVERIFY(dm.engineReady());
    QCOMPARE(DialogScript::shown().size(), 0); // nothing to say at creation
}

void TestDataModule::creationReadsHeldSettings()
{
    {
        // The inner block destroys this module before the second one is made, so two never live at
        // once. With nothing stored, both settings take their defaults.
        TDMMYN dm;
        QCOMPARE(Session::CurrentViewName, QStringLiteral("默认显示列表"));
        QVERIFY(Session::BirthdayRemindOn);
    }
    // The stored values differ from both defaults, so the second module can pass only by reading
    // them again.
    QVERIFY(Config::setText(ConfigKey::ViewName, QStringLiteral("客户视图")));
    QVERIFY(Config::setFlag(ConfigKey::BirthdayRemind, false));
    TDMMYN dm;
    QCOMPARE(Session::CurrentViewName, QStringLiteral("客户视图"));
    QVERIFY(!Session::BirthdayRemindOn);
}

void TestDataModule::skinsAreListedInFolderOrder()
{
    const QString skins = m_home->file(QStringLiteral("Skins/"));
    // The files are written out of order, b before a, so that creation order cannot pass for
    // sorting.
    writeFile(skins + QStringLiteral("b.skn"), "QWidget { color: #010203; }");
    writeFile(skins + QStringLiteral("a.skn"), "QWidget { color: #040506; }");
    writeFile(skins + QStringLiteral("z.ini"), "[Palette]\nWindow=#102030\n");
    writeFile(skins + QStringLiteral("notes.txt"), "not a skin");
    writeFile(skins + QStringLiteral("Blue/deep.skn"), "QWidget { color: blue; }");
    writeFile(skins + QStringLiteral("Blue/a.skn"), "QWidget { color: navy; }");
    writeFile(skins + QStringLiteral("Blue/Night/n.ini"), "[Palette]\nWindow=#000000\n");
    writeFile(skins + QStringLiteral("Green/g.skn"), "QWidget { color: green; }");
    TDMMYN dm;
    // The built-in skin leads. Then comes the Skins folder itself, .ini before .skn and each kind
    // by name: z.ini, a.skn, b.skn. Subfolders follow, each with its own files before its
    // subfolders: Blue gives a.skn and deep.skn, then Blue/Night gives n.ini, then Green gives
    // g.skn. The .txt file is left out.
    QCOMPARE(fileNames(dm.skins()),
             QStringList({QStringLiteral("Charm.skn"), QStringLiteral("z.ini"), QStringLiteral("a.skn"),
                          QStringLiteral("b.skn"), QStringLiteral("a.skn"), QStringLiteral("deep.skn"),
                          QStringLiteral("n.ini"), QStringLiteral("g.skn")}));
    // The built-in skin has a description of its own; a skin from a file is described by its file
    // name.
    QCOMPARE(dm.skins().at(0).description, QStringLiteral("默认皮肤"));
    QCOMPARE(dm.skins().at(2).description, QStringLiteral("a.skn"));
    // Two skins of one name: the first in listing order wins.
    QCOMPARE(dm.skins().indexOfFileName(QStringLiteral("a.skn")), 2);
    QCOMPARE(dm.skins().indexOfFileName(QStringLiteral("A.skn")), -1); // case counts
    QCOMPARE(dm.activeSkinIndex(), 0);
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QPushButton"))); // the built-in Charm.skn
}

void TestDataModule::chosenSkinIsApplied()
{
    writeFile(m_home->file(QStringLiteral("Skins/Mine.skn")), "QLabel { color: #123456; }");
    writeFile(m_home->file(QStringLiteral("Skins/Mint.ini")), "[Palette]\nWindow=#a1b2c3\nWindowText=#0a0b0c\n");
    // Despite the key's name, the choice is stored as a file name, so it survives a change in the
    // order of the list.
    QVERIFY(Config::setText(ConfigKey::DefaultSkinIndex, QStringLiteral("Mine.skn")));
    TDMMYN dm;
    QCOMPARE(dm.skins().at(dm.activeSkinIndex()).fileName, QStringLiteral("Mine.skn"));
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QLabel { color: #123456; }"));
    // A palette skin replaces the style sheet by its colours.
    QVERIFY(dm.ApplySkin(dm.skins().indexOfFileName(QStringLiteral("Mint.ini"))));
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(QStringLiteral("#a1b2c3")));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), QColor(QStringLiteral("#0a0b0c")));
    // An index past the end of the list is refused and the active skin stays as it was.
    QVERIFY(!dm.ApplySkin(99));
    QCOMPARE(dm.skins().at(dm.activeSkinIndex()).fileName, QStringLiteral("Mint.ini"));
}

// A stored name that matches nothing in the list falls back to index 0. The check looks for
// QProgressBar because Other.skn styles just QLabel, so its text could not satisfy it.
void TestDataModule::missingChosenSkinLeavesTheBuiltInOne()
{
    writeFile(m_home->file(QStringLiteral("Skins/Other.skn")), "QLabel { color: red; }");
    QVERIFY(Config::setText(ConfigKey::DefaultSkinIndex, QStringLiteral("Removed.skn")));
    TDMMYN dm;
    QCOMPARE(dm.activeSkinIndex(), 0);
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QProgressBar")));
}

void TestDataModule::openDatabase()
{
    TDMMYN dm;
    QVERIFY(dm.OpenDatabase());
    QVERIFY(dm.ADOConnection().isOpen());
    // Reading a value proves more than isOpen(): SQLite can open a file without looking at its
    // content until the first query.
    QCOMPARE(dm.ADOConnection().queryValue(QStringLiteral("SELECT DataVersion FROM MYN_DataVersion")).toString(),
             QStringLiteral("2"));
    QCOMPARE(DialogScript::shown().size(), 0);
}

// The message column holds what follows the fixed opening words and the file's path. The empty row
// matters because SQLite by itself takes a file of zero bytes for a new database; here it must be
// refused like any other foreign file.
void TestDataModule::openDatabaseFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // The file, what is wrong in Chinese, then the engine's words.
    const QString missing = QStringLiteral("：文件不存在、是一个文件夹或没有访问权限。\nunable to open database file");
    const QString notADatabase =
        QStringLiteral("：文件已加密（密码不符）或不是墨云的数据库。\nfile is encrypted or is not a database");
    QTest::newRow("missing") << "missing" << missing;
    QTest::newRow("not a database") << "text" << notADatabase;
    QTest::newRow("truncated") << "truncated" << notADatabase;
    QTest::newRow("empty") << "empty" << notADatabase;
}

void TestDataModule::openDatabaseFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    const QString file = m_home->file(QStringLiteral("MoYun.mdb"));
    // The owner needs write permission for the overwriting and resizing below.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    if (kind == QLatin1String("missing"))
        QVERIFY(QFile::remove(file));
    else if (kind == QLatin1String("text"))
        writeFile(file, "13800138000\n");
    else if (kind == QLatin1String("truncated"))
        QVERIFY(QFile(file).resize(900));
    else if (kind == QLatin1String("empty"))
        QVERIFY(QFile(file).resize(0));
    TDMMYN dm;
    QVERIFY(!dm.OpenDatabase());
    QVERIFY(!dm.ADOConnection().isOpen());
    const QList<ShownDialog> shown = DialogScript::shown(ShownDialog::MessageBox);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, QStringLiteral("无法打开数据库文件 ") + file + message);
    QCOMPARE(shown.at(0).caption, QStringLiteral("提示"));
    QCOMPARE(shown.at(0).kind, int(MsgKind::Information));
    // A failed open must leave the disk as it was. SQLite creates a missing file by default, so
    // the missing row checks that no new file appeared, and the other rows that the bad file was
    // not removed.
    QCOMPARE(QFileInfo::exists(file), kind != QLatin1String("missing"));
}

void TestDataModule::initialiseAsksFirst()
{
    TDMMYN dm;
    QVERIFY(dm.OpenDatabase());
    Database &db = dm.ADOConnection();
    // One row in each of two tables, so a run that empties just one of them is noticed.
    db.exec(QStringLiteral("INSERT INTO MYN_SentBox (SmsContent) VALUES ('x');"
                           "INSERT INTO MYN_ViceTableRecord (ViceTableSign, MobilePhone) VALUES ('s', '13800138000')"));
    DialogScript::queueMsgBoxAnswer(mrCancel);
    QVERIFY(!dm.InitialiseDatabase());
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_SentBox")).toInt(), 1);
    const ShownDialog asked = DialogScript::last();
    QCOMPARE(asked.text, QStringLiteral("是否确定初始化数据库？"));
    QCOMPARE(asked.caption, QStringLiteral("警告"));
    QCOMPARE(asked.buttons, MsgButtons::OkCancel);
    QCOMPARE(asked.defaultButton, int(mrCancel)); // one Enter destroys nothing
    // The same call again, now confirmed. That makes three dialogs in all: the refused question,
    // the confirmed question and the closing message.
    DialogScript::queueMsgBoxAnswer(mrOk);
    QVERIFY(dm.InitialiseDatabase());
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_SentBox")).toInt(), 0);
    QCOMPARE(db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ViceTableRecord")).toInt(), 0);
    QCOMPARE(DialogScript::shown().size(), 3); // the question, and that it is done
    QCOMPARE(DialogScript::last().text, QStringLiteral("数据库初始化完成，短信箱已清空。"));
    QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
}

void TestDataModule::destructionClosesTheConnection()
{
    // On the heap, so the test decides when the destructor runs and can check that DMMYN is null
    // afterwards.
    auto *dm = new TDMMYN;
    QVERIFY(dm->OpenDatabase());
    // Closes the connection itself, so the destructor then meets one that is already closed.
    QVERIFY(dm->CompactOnExit());
    QVERIFY(!dm->ADOConnection().isOpen());
    delete dm;
    QCOMPARE(DMMYN, nullptr);
    // The compacted file is whole and opens again.
    TDMMYN again;
    QVERIFY(again.OpenDatabase());
}

namespace {

// The file's inode: a compaction replaces the file by a new one.
ino_t inodeOf(const QString &file)
{
    struct stat info = {};
    // Gives 0 when the file cannot be read by stat, for example because it is missing.
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

void TestDataModule::exitCompactsOnlyWhenItPays_data()
{
    QTest::addColumn<bool>("deleteMost");
    QTest::newRow("most rows deleted") << true;
    QTest::newRow("nothing deleted") << false;
}

void TestDataModule::exitCompactsOnlyWhenItPays()
{
    QFETCH(bool, deleteMost);
    TDMMYN dm;
    QVERIFY(dm.OpenDatabase());
    Database &db = dm.ADOConnection();
    // The recursive query counts from 1 to 4000 and inserts one client for each number. The printf
    // precision repeats the letter 300 times, so the rows hold about 1.2 MB of remarks.
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
                           "INSERT INTO MYN_ClientInfo (ClientName, Remark) SELECT 'x', printf('%.300c', 'r') FROM n"));
    // Leaves 100 rows. SQLite keeps the freed pages inside the file, so it stays large until it is
    // compacted.
    if (deleteMost)
        db.exec(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE rowid > 100"));
    const QString file = dm.appDatabase().file();
    const ino_t before = inodeOf(file);
    // Taken from the open database, because the size on disk may lag behind while changes are
    // still in the log. It has to be read before CompactOnExit() closes the connection.
    const qint64 bytes = db.pageCount() * db.queryValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    QVERIFY(dm.CompactOnExit());
    QVERIFY(!dm.ADOConnection().isOpen());
    const QList<ShownDialog> progress = DialogScript::shown(ShownDialog::Progress);
    if (deleteMost) {
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().text, QStringLiteral("正在压缩数据库..."));
        QCOMPARE(progress.first().result, 100);
        QVERIFY(inodeOf(file) != before);
        // 100 of 4000 rows is 2.5 percent, so a quarter leaves ample room for the schema and its
        // indexes.
        QVERIFY(QFileInfo(file).size() < bytes / 4);
    } else {
        // With nothing to gain, the connection is closed without a progress dialog and the file
        // keeps its inode.
        QCOMPARE(progress.size(), 0);
        QCOMPARE(inodeOf(file), before);
    }
    QVERIFY(!QFileInfo::exists(Database::logFile(file)));
    // The same module can open its database again after CompactOnExit(), and the row count shows
    // that no data was lost on either path.
    QVERIFY(dm.OpenDatabase());
    QCOMPARE(dm.ADOConnection().queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toInt(),
             deleteMost ? 100 : 4000);
}

void TestDataModule::resultMessages()
{
    // The expected text and kind are taken from the lookup, so the test holds when the wording
    // changes and checks just that the dialog passes them on.
    const std::optional<ResultMessage> failure = ResultMessageFor(kResultCommunicationFailure);
    QVERIFY(failure);
    ShowResultMessage(kResultCommunicationFailure);
    QCOMPARE(DialogScript::last().text, failure->text);
    QCOMPARE(DialogScript::last().caption, QStringLiteral("提示"));
    QCOMPARE(DialogScript::last().kind, int(failure->kind));
    QCOMPARE(DialogScript::last().buttons, MsgButtons::OK);
    // The number of dialogs is compared because last() would still return the earlier one if
    // nothing new was shown.
    const int before = int(DialogScript::shown().size());
    QVERIFY(!ResultMessageFor(7777));
    ShowResultMessage(7777); // a code without a text shows nothing
    QCOMPARE(int(DialogScript::shown().size()), before);
}

QTEST_MAIN(TestDataModule)
#include "TestDataModule.moc"
