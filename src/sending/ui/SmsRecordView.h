#pragma once

#include "app/ui/BaseFrm.h"

#include <QString>

#include <memory>

class WindowedTableModel;

namespace Ui {
class TfrmSmsRecordView;
}

// The recipients of one filed message: one row per number recorded under
// its sign, each with the count 1, the message text and its send time; a
// filter by number.
class TfrmSmsRecordView : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmSmsRecordView(QWidget *parent = nullptr);
    ~TfrmSmsRecordView() override;

    // Handed in by the opener before the window is shown.
    QString Sign;
    QString SmsText;
    QString SendTimeText;

    WindowedTableModel &model() { return *m_model; }
    void btnSelectClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void bsSkinDBGrid1CellClick();
    void showCount();
    // The recipients of the sign, only those of the number when one is given.
    void showRecipients(const QString &number);

    std::unique_ptr<Ui::TfrmSmsRecordView> ui;
    WindowedTableModel *m_model;
    bool m_shown = false;
};

// Creates the viewer with the three texts, shows it modally and frees it;
// it has no OK button, so the result is always false.
bool ShowSmsRecordView(const QString &sign, const QString &text, const QString &sendTime, QWidget *parent = nullptr);
