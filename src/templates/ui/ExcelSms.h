#pragma once

#include "app/ui/BaseFrm.h"
#include "templates/SheetSms.h"

#include <memory>

class SmsSender;
namespace Ui {
class TfrmExcelSms;
}

// "Excel导入短信": the message rows loaded from a worksheet, sent row by row
// (each row its own pages, to its own number, at its own time) or saved as
// drafts.
class TfrmExcelSms : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmExcelSms(QWidget *parent = nullptr);
    ~TfrmExcelSms() override;

    // Replaces the rows, as a load does.
    void setRows(const SheetSmsRows &rows);
    const std::vector<SheetSmsRow> &rows() const { return m_rows.rows; }

    // The handlers, also for tests.
    void btnInsertExcelSmsClick();
    void lvExcelSmsClick(int row);
    void btnSendExcelSmsClick();
    void btnSaveToDraftBoxClick();
    void btnSmsPreviewClick();
    void reject() override;

private:
    void showRowCount();

    std::unique_ptr<Ui::TfrmExcelSms> ui;
    SheetSmsRows m_rows;
    SmsSender *m_sender = nullptr; // while a send runs
};

// Shows the window modally; true when it closed after a send or after saving drafts.
bool ShowExcelSms(QWidget *parent = nullptr);
