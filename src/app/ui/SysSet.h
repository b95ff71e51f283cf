#pragma once

#include "app/ui/BaseFrm.h"

#include <memory>

struct LoginControls;

namespace Ui {
class TfrmSysSet;
}

// Starting with the desktop session, the desktop and quick-launch shortcuts
// and the birthday reminder; the remembered login is carried through
// unchanged in hidden controls.
class TfrmSysSet : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmSysSet(QWidget *parent = nullptr);
    ~TfrmSysSet() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    LoginControls loginControls() const;
    void FormShow();
    void btnOKClick();
    bool applyShortcuts(QString *error);
    void saveSettings();

    std::unique_ptr<Ui::TfrmSysSet> ui;
};

// Shows the dialog modally; true when it was closed with "确定[&O]".
bool ShowSysSet();
