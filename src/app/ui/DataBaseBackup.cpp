#include "app/ui/DataBaseBackup.h"

#include "ui_DataBaseBackup.h"

#include "app/BoxGuard.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "platform/ConfigKeys.h"
#include "platform/db/DbError.h"

#include <QFileInfo>

namespace {

QString folderText(QString text)
{
    text = text.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace

TfrmDataBaseBackup::TfrmDataBaseBackup(int page, QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmDataBaseBackup>())
{
    ui->setupUi(this);
    removeBorderIcons();
    const QString folder = folderText(Config::text(ConfigKey::BackupPath));
    ui->edtBackupDir->setText(folder);
    if (QFileInfo(folder).isDir())
        ui->edtResumeFile->setText(folder);
    ui->pgcDataBase->setCurrentIndex(page == 1 ? 1 : 0);

    connect(ui->edtBackupDir, &QLineEdit::editingFinished, this, &TfrmDataBaseBackup::edtBackupDirExit);
    connect(ui->btnSelectBackupDir, &QToolButton::clicked, this, &TfrmDataBaseBackup::btnSelectBackupDirClick);
    connect(ui->btnSelectResumeFile, &QToolButton::clicked, this, &TfrmDataBaseBackup::btnSelectResumeFileClick);
    connect(ui->btnBackup, &QPushButton::clicked, this, &TfrmDataBaseBackup::btnBackupClick);
    connect(ui->btnResume, &QPushButton::clicked, this, &TfrmDataBaseBackup::btnResumeClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnCancel1, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmDataBaseBackup::~TfrmDataBaseBackup() = default;

QString TfrmDataBaseBackup::backupFileFilter()
{
    return QStringLiteral("墨云数据库备份文件(*.myn)|*.myn");
}

void TfrmDataBaseBackup::edtBackupDirExit()
{
    ui->edtBackupDir->setText(folderText(ui->edtBackupDir->text()));
}

void TfrmDataBaseBackup::btnSelectBackupDirClick()
{
    QString folder = ui->edtBackupDir->text().trimmed();
    if (SelectFolder(QStringLiteral("请选择备份路径"), folder))
        ui->edtBackupDir->setText(folderText(folder));
}

void TfrmDataBaseBackup::btnSelectResumeFileClick()
{
    TPubFileDialog &dialog = DMMYN->PubOpenDialog();
    dialog.Filter = backupFileFilter();
    dialog.FilterIndex = 1;
    // Backups are looked for where they are written: the folder of the file
    // in the box, else the backup folder.
    const QFileInfo chosen(ui->edtResumeFile->text().trimmed());
    if (chosen.isFile()) {
        dialog.InitialDir = chosen.absolutePath();
        dialog.FileName = chosen.absoluteFilePath();
    } else {
        dialog.InitialDir = chosen.isDir() ? chosen.absoluteFilePath() : folderText(ui->edtBackupDir->text());
    }
    if (dialog.Execute())
        ui->edtResumeFile->setText(dialog.FileName);
}

void TfrmDataBaseBackup::btnBackupClick()
{
    edtBackupDirExit();
    const QString folder = ui->edtBackupDir->text();
    if (folder.isEmpty()) {
        DMMYN->ShowMsgBox(QStringLiteral("请选择备份文件路径！"), QStringLiteral("提示"), MsgKind::Information);
        return;
    }
    bool done = false;
    bool remembered = false;
    QString settingsError;
    {
        WaitCursor wait;
        // The backup goes where the user asked even when the folder cannot
        // be remembered for next time; that failure is told with the result.
        remembered = Config::setText(ConfigKey::BackupPath, folder, &settingsError);
        done = DMMYN->BackupDatabase(folder);
    }
    const QString notRemembered = remembered ? QString()
                                             : QStringLiteral("\n备份路径未能保存到设置文件 ") + Config::file() +
                                                   QStringLiteral("：") + settingsError;
    if (!done) {
        DMMYN->ShowMsgBox(QStringLiteral("数据库备份失败！\n备份到 ") + folder + QStringLiteral("：") +
                              DbErrorDetail(DMMYN->lastError()) + notRemembered,
                          QStringLiteral("提示"), MsgKind::Warning);
        return;
    }
    if (remembered)
        DMMYN->ShowMsgBox(QStringLiteral("数据库备份成功！"), QStringLiteral("提示"), MsgKind::Information);
    else
        DMMYN->ShowMsgBox(QStringLiteral("数据库备份成功！") + notRemembered, QStringLiteral("提示"), MsgKind::Warning);
    accept();
}

void TfrmDataBaseBackup::btnResumeClick()
{
    const QString file = ui->edtResumeFile->text().trimmed();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        DMMYN->ShowMsgBox(QStringLiteral("请选择需要恢复的备份文件！"), QStringLiteral("提示"), MsgKind::Information);
        return;
    }
    const QString busy = BoxesBusyText(DMMYN->DatabaseFile(), kAllBoxes, QStringLiteral("数据库还原"));
    if (!busy.isEmpty()) {
        DMMYN->ShowMsgBox(busy, QStringLiteral("提示"), MsgKind::Warning);
        return;
    }
    if (DMMYN->ShowMsgBox(QStringLiteral("是否确定用备份文件“") + QFileInfo(file).fileName() +
                              QStringLiteral("”替换当前数据库？\n当前数据库将保存为 MoYun.mdb.bak。"),
                          QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) != mrOk)
        return;
    bool done = false;
    {
        WaitCursor wait;
        done = DMMYN->RestoreDatabase(file);
    }
    if (!done) {
        DMMYN->ShowMsgBox(QStringLiteral("数据库恢复失败，当前数据库保持不变。\n备份文件 ") + file +
                              QStringLiteral("：") + DbErrorDetail(DMMYN->lastError()),
                          QStringLiteral("提示"), MsgKind::Warning);
        return;
    }
    DMMYN->ShowMsgBox(QStringLiteral("数据库恢复成功！"), QStringLiteral("提示"), MsgKind::Information);
    accept();
}

bool ShowDatabaseBackup(int page)
{
    auto *dialog = new TfrmDataBaseBackup(page);
    return dialog->exec() == QDialog::Accepted;
}
