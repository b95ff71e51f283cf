#include "app/ui/SysSet.h"
#include "ui_SysSet.h"

#include "app/LoginRules.h"
#include "app/Session.h"
#include "app/Shell.h"
#include "app/ui/LoginControls.h"
#include "app/ui/MYNDM.h"
#include "app/ui/NetSet.h"
#include "platform/ConfigKeys.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDescription = QStringLiteral("墨云");

QString executable()
{
    return QCoreApplication::applicationFilePath();
}

QString shortcutIn(const QString &folder)
{
    return folder.isEmpty() ? QString() : folder + ShortcutFileName();
}

// The machine-wide autostart folder stands for the machine's Run key: it is
// "opened for writing" when it exists and may be written, never created.
bool machineAutostartWritable()
{
    const QFileInfo folder(MachineAutostartFolder());
    return folder.isDir() && folder.isWritable();
}

bool createShortcut(const QString &folder, QString *error)
{
    if (folder.isEmpty()) {
        *error = QStringLiteral("无法确定快捷方式所在的文件夹！");
        return false;
    }
    return CreateShortcut(executable(), QString(), shortcutIn(folder), kDescription, error);
}

bool removeShortcut(const QString &folder, QString *error)
{
    const QString file = shortcutIn(folder);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    QFile shortcut(file);
    if (shortcut.remove())
        return true;
    *error = QStringLiteral("无法删除快捷方式“%1”：%2").arg(file, shortcut.errorString());
    return false;
}

} // namespace

TfrmSysSet::TfrmSysSet(QWidget *parent) : TfrmBase(parent), ui(new Ui::TfrmSysSet)
{
    ui->setupUi(this);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSysSet::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnAddNewUser, &QPushButton::clicked, this, [] { ShowNetSet(); });
    FormCreate();
}

TfrmSysSet::~TfrmSysSet() = default;

LoginControls TfrmSysSet::loginControls() const
{
    return LoginControls{ui->edtUserName, ui->CRBSavePassWord, ui->CRBAutoLogin, ui->EdtPassWord};
}

void TfrmSysSet::FormCreate()
{
    loginControls().show(LoginSettings::load());
    ui->chkBirthdayRemind->setChecked(Session::BirthdayRemindOn);
    ui->chkOptOutHint->setChecked(Config::flag(ConfigKey::OptOutHint));
    ui->edtOptOutHint->setText(Config::text(ConfigKey::OptOutHintText));
    ui->edtOptOutHint->setEnabled(ui->chkOptOutHint->isChecked());
    connect(ui->chkOptOutHint, &QCheckBox::toggled, ui->edtOptOutHint, &QWidget::setEnabled);
}

void TfrmSysSet::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    FormShow();
}

void TfrmSysSet::FormShow()
{
    ui->pgcSysSet->setCurrentIndex(0);
    ui->CRboxAutoRun->setChecked(IsAutoRunSet(shortcutIn(CommonStartupFolder())));
    ui->CRboxDesktopLnk->setChecked(QFileInfo::exists(shortcutIn(CommonDesktopFolder())));
    ui->CRboxQuickLaunch->setChecked(QFileInfo::exists(shortcutIn(QuickLaunchFolder())));
}

bool TfrmSysSet::applyShortcuts(QString *error)
{
    if (ui->CRboxAutoRun->isChecked()) {
        const bool runValueWritten =
            machineAutostartWritable() &&
            CreateShortcut(executable(), QString(), shortcutIn(MachineAutostartFolder()), kDescription);
        if (!runValueWritten && !createShortcut(CommonStartupFolder(), error))
            return false;
    } else {
        QFile::remove(shortcutIn(MachineAutostartFolder())); // an error here is of no concern
        if (!removeShortcut(CommonStartupFolder(), error))
            return false;
    }

    if (ui->CRboxDesktopLnk->isChecked() ? !createShortcut(CommonDesktopFolder(), error)
                                         : !removeShortcut(CommonDesktopFolder(), error))
        return false;
    if (ui->CRboxQuickLaunch->isChecked() ? !createShortcut(QuickLaunchFolder(), error)
                                          : !removeShortcut(QuickLaunchFolder(), error))
        return false;
    return true;
}

void TfrmSysSet::saveSettings()
{
    const LoginSettings settings = loginControls().typed();
    if (!settings.save())
        return; // the rest of the settings is skipped, without a message
    Session::BirthdayRemindOn = ui->chkBirthdayRemind->isChecked();
    Config::setFlag(ConfigKey::BirthdayRemind, Session::BirthdayRemindOn);
    // An emptied hint goes back to the default rather than appending nothing.
    const QString hint = ui->edtOptOutHint->text().trimmed();
    Config::setText(ConfigKey::OptOutHintText, hint.isEmpty() ? Config::defaultText(ConfigKey::OptOutHintText) : hint);
    Config::setFlag(ConfigKey::OptOutHint, ui->chkOptOutHint->isChecked());
}

void TfrmSysSet::btnOKClick()
{
    QString error;
    if (!applyShortcuts(&error)) {
        // The settings are not written and the dialog stays open.
        ShowMsgBox(error, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
        return;
    }
    saveSettings();
    accept();
}

bool ShowSysSet()
{
    auto *frm = new TfrmSysSet; // frees itself when closed
    return frm->exec() == QDialog::Accepted;
}
