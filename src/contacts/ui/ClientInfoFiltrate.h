#pragma once

#include "app/ui/BaseFrm.h"

#include <QStringList>

#include <memory>

namespace Ui {
class TfrmClientInfoFiltrate;
}

// "过滤": deletes all but one contact of every group of contacts that share
// a value of a chosen column (BulkEdits.h), after saying how many contacts
// that deletes and asking.
class TfrmClientInfoFiltrate : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmClientInfoFiltrate(QWidget *parent = nullptr);
    ~TfrmClientInfoFiltrate() override;

    // The columns parallel to the field list.
    QStringList FilterFieldNames;

    // "确定[&O]", also for tests.
    void btnOKClick();

private:
    void LoadFilterFields();

    std::unique_ptr<Ui::TfrmClientInfoFiltrate> ui;
};

// Creates the dialog, shows it modally and frees it; true when it closed
// with OK (contacts were deleted).
bool ShowClientInfoFiltrate(QWidget *parent = nullptr);
