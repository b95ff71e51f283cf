#pragma once

#include "app/ui/BaseFrm.h"

#include <memory>

namespace Ui {
class TfrmDataBaseBackup;
}

// "数据库管理": backup of the database into a folder, and restore from a
// backup file. Runs its work through the data module.
class TfrmDataBaseBackup : public TfrmBase
{
    Q_OBJECT

public:
    // page: 0 backup, 1 restore.
    explicit TfrmDataBaseBackup(int page = 0, QWidget *parent = nullptr);
    ~TfrmDataBaseBackup() override;

    static QString backupFileFilter(); // "墨云数据库备份文件(*.myn)|*.myn"

private:
    void edtBackupDirExit();
    void btnSelectBackupDirClick();
    void btnSelectResumeFileClick();
    void btnBackupClick();
    void btnResumeClick();

    std::unique_ptr<Ui::TfrmDataBaseBackup> ui;
};

// Shows the dialog modally on the page; true when it closed after a
// successful backup or restore.
bool ShowDatabaseBackup(int page);
