#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/GroupTree.h"

#include <memory>

namespace Ui {
class TfrmAddSms;
}

// "添加短信": a new phrase and the phrase group it is filed in (no group
// chosen, or the root: "未分组").
class TfrmAddSms : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmAddSms(QWidget *parent = nullptr);
    ~TfrmAddSms() override;

    const GroupTree &groups() const { return m_groups; }
    void selectNode(int nodeIndex);
    void setText(const QString &text);
    QString lengthHint() const;

    // "保存[&O]", also for tests.
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfrmAddSms> ui;
    GroupTree m_groups;
};

// Opens the dialog modally; true when a phrase was saved.
bool ShowAddSms(QWidget *parent = nullptr);
