#pragma once

#include "app/ui/BaseFrm.h"
#include "contacts/GroupTree.h"

#include <memory>

namespace Ui {
class TfrmSelectGroup;
}

// "选择分组": the phrase group a send window files its text in.
class TfrmSelectGroup : public TfrmBase
{
    Q_OBJECT

public:
    explicit TfrmSelectGroup(QWidget *parent = nullptr);
    ~TfrmSelectGroup() override;

    const GroupTree &groups() const { return m_groups; }
    void selectNode(int nodeIndex);
    // The chosen group's ID after OK: -1 for "未分组".
    int chosenGroup() const { return m_chosen; }

    // "确定[&O]", also for tests.
    void btnOKClick();

private:
    std::unique_ptr<Ui::TfrmSelectGroup> ui;
    GroupTree m_groups;
    int m_chosen = kRootGroupId;
};

// Opens the chooser modally: the chosen group's ID (-1 "未分组"), 0 when cancelled.
int ShowSelectGroup(QWidget *parent = nullptr);
