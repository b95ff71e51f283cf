#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/WakeDefinitions.h"

#include <QList>

#include <memory>

namespace Ui {
class TfrmWakeDefine;
}

// "自定义字段提醒设置": the custom date reminders, added and deleted (a changed
// rule is deleted and added again). The dialog has no OK button.
class TfrmWakeDefine : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmWakeDefine(QWidget *parent = nullptr);
    ~TfrmWakeDefine() override;

    // The rows of GrdInfo, in ID order (also those the checks leave out).
    const QList<WakeDefinition> &definitions() const { return m_definitions; }

    // The handlers, also for tests.
    void btnAddClick();
    void btnDeleteClick();

private:
    void FormShow();
    void LoadDateFields();
    void LoadDefinitions();
    void showWarning(const QString &text);

    std::unique_ptr<Ui::TfrmWakeDefine> ui;
    QList<WakeDefinition> m_definitions;
};

// Opens the dialog modally and frees it; the caller ignores how it closed.
void ShowWakeDefine(QWidget *parent = nullptr);
