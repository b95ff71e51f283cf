#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/CustomFields.h"

#include <QList>

#include <memory>

class QLineEdit;

namespace Ui {
class TfrmCustomFieldsSet;
}

// "自定义字段管理": switches the 32 custom slots on and off and renames them.
// Reads the slots when created and writes them only on OK.
class TfrmCustomFieldsSet : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmCustomFieldsSet(QWidget *parent = nullptr);
    ~TfrmCustomFieldsSet() override;

    // The rows as the list holds them now (ticks and captions).
    QList<CustomFieldRow> rows() const;

    // The handlers, also for tests.
    // A press on a row: the in-place caption box over that row's caption.
    void lvCustomFieldsMouseDown(int row);
    // The caption box loses the focus: its trimmed text becomes the caption.
    void edtCaptionExit();
    void btnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();

    std::unique_ptr<Ui::TfrmCustomFieldsSet> ui;
    QLineEdit *edtCaption = nullptr;
    QList<CustomFieldRow> m_loaded;
};

// Creates the dialog, shows it modally and frees it; true when it closed with OK.
bool ShowCustomFieldsSet(QWidget *parent = nullptr);
