#pragma once

#include "contacts/ContactImport.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class ContactPage;
class ColumnFieldChooser;
class TFrmMain;

namespace Ui {
class TfrmExcelImport;
}

// "Excel数据导入": imports contacts from a worksheet of a workbook or from a
// text/CSV file. The user opens a file, ticks the source columns, maps each
// to a contact field with the in-place box, ticks the target group and
// imports; the rows go in through RunContactImport, with the shared progress
// dialog (its "取消" undoes everything) and a report at the end.
class TfrmExcelImport : public QDialog
{
    Q_OBJECT

public:
    // initialGroupId: the group ticked at first (-1: none).
    explicit TfrmExcelImport(int initialGroupId, QWidget *parent = nullptr);
    ~TfrmExcelImport() override;

    int targetGroupId() const { return TargetGroupID; }
    bool isTextSource() const { return IsTextSource; }
    // The request the ticked rows and the controls make now.
    ImportRequest request() const;

    // The handlers, also for tests.
    void btnOpenClick();
    void openSource(const QString &path); // what btnOpenClick does with the chosen file
    // The current tab's (or the text file's) columns; keepMappings keeps the
    // ticks and mappings by position (the header box changed, not the sheet).
    void LoadSheetColumns(bool keepMappings);
    void lvExcelMouseDown(int row);
    void cbbFieldExit();
    void lvGroupMouseUp(int row);
    void btnImportClick();

    void reject() override;

private:
    void FormShow();
    void LoadTargetFields();
    void LoadImportGroups();
    void ResetMapping();
    // Validates as the window does before the core sees the request; shows
    // the message and returns false when the import cannot start.
    bool checkBeforeImport();
    void runImport();

    std::unique_ptr<Ui::TfrmExcelImport> ui;
    ColumnFieldChooser *m_chooser = nullptr; // owned by the list
    int TargetGroupID = -1;
    QString SourcePath;
    bool IsTextSource = false;
    bool m_filling = false; // the lists are being filled: their change signals are ours
    bool m_importing = false;
};

// Creates the window, shows it modally and frees it; true when it closed
// with OK (after an import).
bool ShowExcelImport(int initialGroupId, QWidget *parent = nullptr);

// The contact page's two ways in: the main menu's "导入数据" (N22, no group
// ticked) and the group popup's "导入客户信息" (mniInsertClientInfo, the
// selected group ticked). After an import the grid shows the group again.
void ConnectImportCommands(TFrmMain &window, ContactPage &page);
