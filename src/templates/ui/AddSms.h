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
    // The group the saved phrase was filed in.
    int filedGroup() const { return m_filedGroup; }

private:
    std::unique_ptr<Ui::TfrmAddSms> ui;
    GroupTree m_groups;
    int m_filedGroup = kUngroupedGroupId;
};

// Opens the dialog modally, with the group of node nodeIndex chosen (none
// when -1); true when a phrase was saved, *groupId then the group it was
// filed in.
bool ShowAddSms(QWidget *parent = nullptr, int nodeIndex = -1, int *groupId = nullptr);
