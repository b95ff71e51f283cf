#pragma once

#include "app/ui/BaseFrm.h"

#include <memory>

namespace Ui {
class TfrmClientInfoReplace;
}

// "替换": sets a chosen column to a new value in every contact whose value
// equals the given one (BulkEdits.h).
class TfrmClientInfoReplace : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmClientInfoReplace(QWidget *parent = nullptr);
    ~TfrmClientInfoReplace() override;

    // "确定[&O]", also for tests.
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfrmClientInfoReplace> ui;
};

// Creates the dialog, shows it modally and frees it; true when it closed
// with OK (the contacts were changed).
bool ShowClientInfoReplace(QWidget *parent = nullptr);
