// The "数据库管理" dialog driven as a user would: controls by name, the
// shared dialogs scripted.

#include "support/ScratchHome.h"

#include "app/BoxGuard.h"
#include "app/ui/DataBaseBackup.h"
#include "app/ui/MYNDM.h"
#include "platform/Clock.h"
#include "platform/ConfigKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// Opens the backup and restore dialog on a real database in a scratch home, clicks its buttons by
// object name and checks the recorded message boxes, the files, the settings and the contact rows.
// One home, one data module and one fixed clock serve all tests; each test opens its own dialog
// through open(), and cleanup() removes what is left of it. Qt Test runs the slots in the order of
// their declaration and the home is not emptied between them, so files and rows of one test are
// still there in the next. Answers to message boxes must be queued before the click that raises
// them.
class TestDataBaseBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void controlsAndPages();
    void backupFolderIsNormalised();
    void emptyFolderIsRefused();
    void backupWritesAFileAndCloses();
    void failedBackupKeepsTheDialogOpen();
    void backupGoesToTheTypedFolderWhenSettingsCannotBeWritten();
    void restoreNeedsAnExistingFile();
    void restoreOfAForeignFileIsReportedAndChangesNothing();
    void restoreOfABackup();
    void chooserButtons();
    void restoreChooserOpensInTheBackupFolder();

private:
    // Page 0 is the backup page, page 1 the restore page. The returned pointer is valid only until
    // the dialog deletes itself after closing; m_dialog tells when that has happened.
    TfrmDataBaseBackup *open(int page);
    int contacts();

    ScratchHome *m_home = nullptr;
    TDMMYN *m_dm = nullptr;
    // Becomes null when the dialog is deleted, whether by itself after closing or by cleanup().
    // This keeps cleanup() from deleting it twice.
    QPointer<TfrmDataBaseBackup> m_dialog;
    // Backup files are named after this clock: 2024-06-01 12:00:00 gives
    // backup-20240601120000.myn. A fixed time lets the tests know the file name in advance.
    FixedClock m_clock{QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0))};
};

void TestDataBaseBackup::initTestCase()
{
    qputenv("MOYUN_GATEWAY", "127.0.0.1:18002");
    // The home must exist before the data module opens its database there, and the dialogs must be
    // scripted before OpenDatabase, since a failed opening shows a message box.
    m_home = new ScratchHome();
    DialogScript::enable();
    m_dm = new TDMMYN;
    // The module gets only a pointer. The clock is a member of the test object and outlives the
    // module, which cleanupTestCase() deletes.
    m_dm->setClock(&m_clock);
    QVERIFY(m_dm->OpenDatabase());
}

void TestDataBaseBackup::cleanupTestCase()
{
    // The reverse of the set-up: the module with its open database goes before the home that holds
    // the file.
    delete m_dm;
    DialogScript::disable();
    delete m_home;
}

void TestDataBaseBackup::init()
{
    DialogScript::clearShown();
    // Set before each test because a successful backup stores the folder that was typed. This also
    // makes sure that Config.ini can be written again.
    QVERIFY(Config::setText(ConfigKey::BackupPath, m_home->file(QStringLiteral("Backup/"))));
}

void TestDataBaseBackup::cleanup()
{
    // Covers the tests that leave the dialog open. If it has already deleted itself the pointer is
    // null, and deleting null does nothing.
    delete m_dialog;
}

TfrmDataBaseBackup *TestDataBaseBackup::open(int page)
{
    m_dialog = new TfrmDataBaseBackup(page);
    m_dialog->show();
    return m_dialog;
}

int TestDataBaseBackup::contacts()
{
    // The row count is how the restore tests tell whether the database was replaced.
    return m_dm->ADOConnection().queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toInt();
}

void TestDataBaseBackup::controlsAndPages()
{
    // Has to come before open(), because the restore box starts with the backup folder only if
    // that folder exists when the dialog is made.
    QDir().mkpath(m_home->file(QStringLiteral("Backup")));
    TfrmDataBaseBackup *dialog = open(1);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库管理"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    auto *pages = dialog->findChild<QTabWidget *>();
    QVERIFY(pages);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(pages->tabText(0), QStringLiteral("数据库备份"));
    QCOMPARE(pages->tabText(1), QStringLiteral("数据库还原"));
    for (const char *name : {"edtBackupDir", "edtResumeFile"})
        QVERIFY2(dialog->findChild<QLineEdit *>(QString::fromLatin1(name)), name);
    // The & marks the next letter as the keyboard shortcut, so [&B] answers to Alt+B. Each page
    // has its own cancel button, hence two names with the same text.
    const std::pair<const char *, const char *> buttons[] = {
        {"btnBackup", "备份[&B]"}, {"btnCancel", "取消[&C]"}, {"btnResume", "恢复[&R]"}, {"btnCancel1", "取消[&C]"}};
    for (const auto &[name, text] : buttons) {
        auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(button, name);
        QCOMPARE(button->text(), QString::fromUtf8(text));
    }
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->text(),
             m_home->file(QStringLiteral("Backup/")));
    // An existing backup folder is where the file box starts too.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))->text(),
             m_home->file(QStringLiteral("Backup/")));
    dialog->findChild<QPushButton *>(QStringLiteral("btnCancel1"))->click();
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    // The dialog is deleted after the click has returned, once events are processed. Its result
    // can therefore still be read above, while this check has to wait.
    QTRY_VERIFY(m_dialog.isNull());
    QCOMPARE(open(0)->findChild<QTabWidget *>()->currentIndex(), 0);
}

void TestDataBaseBackup::backupFolderIsNormalised()
{
    TfrmDataBaseBackup *dialog = open(0);
    auto *folder = dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"));
    folder->setFocus();
    folder->setText(QStringLiteral("  ") + m_home->file(QStringLiteral("Saved")) + QStringLiteral(" "));
    // setText does not emit editingFinished, so the signal is sent by hand. The surrounding blanks
    // go and a slash is added: "  .../Saved " becomes ".../Saved/".
    emit folder->editingFinished();
    QCOMPARE(folder->text(), m_home->file(QStringLiteral("Saved/")));
}

void TestDataBaseBackup::emptyFolderIsRefused()
{
    TfrmDataBaseBackup *dialog = open(0);
    // Blanks alone count as no folder. The check on BackupPath below shows that the refusal leaves
    // the stored setting alone.
    dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->setText(QStringLiteral("   "));
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnBackup"))->click();
    QCOMPARE(DialogScript::last().text, QStringLiteral("请选择备份文件路径！"));
    QCOMPARE(DialogScript::last().kind, int(MsgKind::Information));
    QVERIFY(dialog->isVisible());
    QCOMPARE(Config::text(ConfigKey::BackupPath), m_home->file(QStringLiteral("Backup/")));
}

void TestDataBaseBackup::backupWritesAFileAndCloses()
{
    TfrmDataBaseBackup *dialog = open(0);
    const QString folder = m_home->file(QStringLiteral("Saved"));
    dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->setText(folder);
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnBackup"))->click();
    QCOMPARE(DialogScript::last().text, QStringLiteral("数据库备份成功！"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The folder was typed without a closing slash and no editingFinished was sent by hand, yet
    // the stored path ends in one.
    QCOMPARE(Config::text(ConfigKey::BackupPath), folder + QLatin1Char('/'));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/backup-20240601120000.myn")));
    QVERIFY(m_dm->ADOConnection().isOpen());
    QTRY_VERIFY(m_dialog.isNull());
}

void TestDataBaseBackup::failedBackupKeepsTheDialogOpen()
{
    // A plain file stands where the path needs a folder, so afile/sub cannot be created. Unlike a
    // folder without write permission, this fails for every user, the superuser included.
    QFile blocker(m_home->file(QStringLiteral("afile")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TfrmDataBaseBackup *dialog = open(0);
    dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->setText(m_home->file(QStringLiteral("afile/sub")));
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnBackup"))->click();
    QVERIFY(DialogScript::last().text.startsWith(QStringLiteral("数据库备份失败！")));
    QCOMPARE(DialogScript::last().kind, int(MsgKind::Warning));
    QVERIFY(dialog->isVisible());
    // The connection must be usable after a failure as well, since the rest of the program goes on
    // with the same database.
    QVERIFY(m_dm->ADOConnection().isOpen());
}

void TestDataBaseBackup::backupGoesToTheTypedFolderWhenSettingsCannotBeWritten()
{
    // A folder where Config.ini should be: no key can be written.
    const QString config = m_home->file(QStringLiteral("Config.ini"));
    // The file is sure to exist because init() has just stored BackupPath. It must go first, as a
    // folder cannot be made under a name in use.
    QVERIFY(QFile::remove(config));
    QVERIFY(QDir().mkdir(config));
    TfrmDataBaseBackup *dialog = open(0);
    const QString typed = m_home->file(QStringLiteral("Typed"));
    dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->setText(typed);
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnBackup"))->click();
    const ShownDialog told = DialogScript::last();
    // Done before the checks, because a failed check leaves the function at once. The folder would
    // then stay, and init() could not write the settings for the next test.
    QVERIFY(QDir().rmdir(config));
    QVERIFY2(told.text.startsWith(QStringLiteral("数据库备份成功！\n备份路径未能保存到设置文件 ") + config),
             qPrintable(told.text));
    QCOMPARE(told.kind, int(MsgKind::Warning));
    QVERIFY(QFileInfo::exists(typed + QStringLiteral("/backup-20240601120000.myn")));
    // Backup/ is still the stored folder, as the new one could not be saved. A backup that read
    // its target back from the settings would land there.
    QVERIFY(!QFileInfo::exists(m_home->file(QStringLiteral("Backup/backup-20240601120000.myn"))));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_dm->ADOConnection().isOpen());
}

void TestDataBaseBackup::restoreNeedsAnExistingFile()
{
    TfrmDataBaseBackup *dialog = open(1);
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"));
    // Three texts that name no file: an empty one, a path that does not exist, and a folder, which
    // exists but is not a file.
    for (const QString &text : {QString(), m_home->file(QStringLiteral("nothing.myn")), m_home->path()}) {
        file->setText(text);
        DialogScript::queueMsgBoxAnswer(mrOk);
        dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
        QCOMPARE(DialogScript::last().text, QStringLiteral("请选择需要恢复的备份文件！"));
        QVERIFY(dialog->isVisible());
    }
}

void TestDataBaseBackup::restoreOfAForeignFileIsReportedAndChangesNothing()
{
    // Makes sure there is at least one row to lose; with an empty table, a database replaced by an
    // empty one would go unnoticed.
    m_dm->ADOConnection().exec(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName) VALUES ('留下')"));
    const int before = contacts();
    const QString foreign = m_home->file(QStringLiteral("foreign.myn"));
    QFile file(foreign);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 equal bytes have the size of a small database file but no valid header, so the engine
    // itself rejects them; its words are looked for in the message below.
    file.write(QByteArray(4096, 'x'));
    file.close();
    TfrmDataBaseBackup *dialog = open(1);
    dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))->setText(foreign);
    DialogScript::queueMsgBoxAnswer(mrOk); // replace the database
    // Closes the failure report, which comes after the question. last() then returns that report
    // and not the question.
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
    const ShownDialog told = DialogScript::last();
    QVERIFY2(told.text.startsWith(QStringLiteral("数据库恢复失败")), qPrintable(told.text));
    QVERIFY(told.text.contains(QLatin1String("not a database")));
    QVERIFY2(told.text.contains(foreign), qPrintable(told.text));
    QVERIFY(dialog->isVisible());
    QVERIFY(m_dm->ADOConnection().isOpen());
    QCOMPARE(contacts(), before);
}

// Restoring asks first; Cancel leaves the database as it is, OK replaces it.
void TestDataBaseBackup::restoreOfABackup()
{
    // One minute later the name becomes backup-20240601120100.myn, which keeps this backup apart
    // from those that earlier tests wrote at 12:00:00.
    m_clock.advance(60);
    QVERIFY(m_dm->BackupDatabase());
    const QString backup = m_home->file(QStringLiteral("Backup/backup-20240601120100.myn"));
    QVERIFY(QFileInfo::exists(backup));
    const int before = contacts();
    // Added after the backup, so the count tells the two states apart: before + 1 is the current
    // database, before is the restored one.
    m_dm->ADOConnection().exec(QStringLiteral("INSERT INTO MYN_ClientInfo (ClientName) VALUES ('之后')"));
    TfrmDataBaseBackup *dialog = open(1);
    dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))->setText(backup);
    {
        // A command that changes the failed box runs: the database is not
        // replaced under it, and the user is told so before any question.
        const BoxClaim resend = BoxClaim::take(m_dm->DatabaseFile(), BoxSet(1) << 4, QStringLiteral("重新发送"));
        QVERIFY(resend.held());
        DialogScript::queueMsgBoxAnswer(mrOk);
        dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
        QCOMPARE(DialogScript::last().text, QStringLiteral("“数据库还原”要等“重新发送”结束后才能进行，请稍后再试。"));
        // The single queued answer went to the refusal, so no answer is left over for the question
        // tested next.
        QCOMPARE(DialogScript::pendingAnswers(), 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(contacts(), before + 1);
    }
    // The dialog stays open after Cancel, so the same one is used again for the confirmed restore.
    DialogScript::queueMsgBoxAnswer(mrCancel);
    dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
    const ShownDialog asked = DialogScript::last();
    QCOMPARE(asked.text, QStringLiteral("是否确定用备份文件“backup-20240601120100.myn”替换当前数据库？\n"
                                        "当前数据库将保存为 MoYun.mdb.bak。"));
    QCOMPARE(asked.kind, int(MsgKind::Confirmation));
    QVERIFY(asked.buttons == MsgButtons::OkCancel);
    QVERIFY(dialog->isVisible());
    QCOMPARE(contacts(), before + 1);

    DialogScript::queueMsgBoxAnswer(mrOk); // replace the database
    DialogScript::queueMsgBoxAnswer(mrOk);
    dialog->findChild<QPushButton *>(QStringLiteral("btnResume"))->click();
    QCOMPARE(DialogScript::last().text, QStringLiteral("数据库恢复成功！"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    // The row added after the backup is gone. The count is read through the module's connection,
    // which shows that it works on the restored database.
    QCOMPARE(contacts(), before);
}

void TestDataBaseBackup::chooserButtons()
{
    TfrmDataBaseBackup *dialog = open(0);
    DialogScript::queueFolder(m_home->file(QStringLiteral("Chosen")));
    dialog->findChild<QToolButton *>(QStringLiteral("btnSelectBackupDir"))->click();
    // The chosen folder gets the closing slash too: Chosen becomes Chosen/.
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtBackupDir"))->text(),
             m_home->file(QStringLiteral("Chosen/")));
    DialogScript::queueOpenFileName(m_home->file(QStringLiteral("Backup/x.myn")));
    // This button belongs to the restore page while the backup page is in front. click() works
    // regardless, since it needs an enabled button, not a visible one.
    dialog->findChild<QToolButton *>(QStringLiteral("btnSelectResumeFile"))->click();
    QCOMPARE(DialogScript::last().filter, QStringLiteral("墨云数据库备份文件(*.myn)|*.myn"));
    QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))->text(),
             m_home->file(QStringLiteral("Backup/x.myn")));
}

void TestDataBaseBackup::restoreChooserOpensInTheBackupFolder()
{
    // The last number import was elsewhere; that folder stays remembered.
    const QString imports = m_home->file(QStringLiteral("Imports/"));
    QVERIFY(QDir().mkpath(imports));
    QVERIFY(QDir().mkpath(m_home->file(QStringLiteral("Backup"))));
    // Points away from the backup folder on purpose, so the checks can show that the chooser
    // neither starts from this path nor overwrites it.
    QVERIFY(Config::setText(ConfigKey::OpenPath, imports));
    TfrmDataBaseBackup *dialog = open(1);
    DialogScript::queueOpenFileName(m_home->file(QStringLiteral("Backup/y.myn")));
    dialog->findChild<QToolButton *>(QStringLiteral("btnSelectResumeFile"))->click();
    QCOMPARE(DialogScript::last().folder, m_home->file(QStringLiteral("Backup/")));
    QCOMPARE(Config::text(ConfigKey::OpenPath), imports);
    // A backup file in the box: its folder.
    const QString other = m_home->file(QStringLiteral("Other"));
    QVERIFY(QDir().mkpath(other));
    QFile file(other + QStringLiteral("/z.myn"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Now the box names a file outside the backup folder. The chooser must start in Other, so the
    // box takes precedence over the stored backup path.
    dialog->findChild<QLineEdit *>(QStringLiteral("edtResumeFile"))->setText(file.fileName());
    dialog->findChild<QToolButton *>(QStringLiteral("btnSelectResumeFile"))->click();
    QCOMPARE(DialogScript::last().folder, other);
    QCOMPARE(Config::text(ConfigKey::OpenPath), imports);
}

// Runs under QApplication, which the widgets of the dialog need.
QTEST_MAIN(TestDataBaseBackup)
#include "TestDataBaseBackup.moc"
