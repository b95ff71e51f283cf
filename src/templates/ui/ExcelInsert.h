#pragma once

#include "app/ui/BaseFrm.h"
#include "sending/NumberImport.h"
#include "templates/SheetSms.h"

#include <memory>

class ColumnFieldChooser;
namespace Ui {
class TfrmExcelInsert;
}

// The worksheet loader: the user opens a workbook, picks a worksheet, ticks
// columns and maps each to a message field with the in-place box. Its first
// mode loads message rows (number, text, send time) for "Excel导入短信"; its
// second mode loads the numbers of one column into the send window's lists.
class TfrmExcelInsert : public TfrmBase
{
    Q_OBJECT

public:
    enum Mode { MessageRows = 0, Numbers = 1 };
    explicit TfrmExcelInsert(Mode mode, QWidget *parent = nullptr);
    ~TfrmExcelInsert() override;

    // What a completed load read.
    const SheetSmsRows &rows() const { return m_rows; }
    const NumberImportResult &numbers() const { return m_numbers; }

    // The handlers, also for tests.
    void btnOpenClick();
    void openWorkbook(const QString &path); // what btnOpenClick does with the chosen file
    void ListSheetColumns();
    void lvExcelMouseDown(int row);
    void cbbFieldExit();
    void btnImportClick();

private:
    // The column read for each field (by field index; empty: not mapped);
    // false, with the message shown, when the mapping cannot be loaded.
    bool BuildSelectList(QStringList *columns);
    QString currentSheet() const;
    bool loadRows(const QStringList &columns, QString *error);
    bool loadNumbers(const QStringList &columns, QString *error);
    void ResetMapping();

    std::unique_ptr<Ui::TfrmExcelInsert> ui;
    ColumnFieldChooser *m_chooser = nullptr; // owned by the list
    Mode m_mode;
    QString m_path;
    bool m_filling = false; // the list is being filled: its change signals are ours
    SheetSmsRows m_rows;
    NumberImportResult m_numbers;
};

// Mode 0 for "Excel导入短信": true with the rows when a load completed.
bool ShowExcelInsertRows(QWidget *parent, SheetSmsRows *rows);
// Mode 1 for the send window: true with the numbers when a load completed.
bool ShowExcelInsertNumbers(QWidget *parent, NumberImportResult *numbers);
