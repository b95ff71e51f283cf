#include "templates/ui/SelectGroup.h"

#include "ui_SelectGroup.h"

#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/ui/GroupTreeView.h"

TfrmSelectGroup::TfrmSelectGroup(QWidget *parent) : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSelectGroup>())
{
    ui->setupUi(this);
    removeBorderIcons();
    m_groups = LoadGroupTree(DMMYN->ADOConnection(), GroupTable::Phrases);
    ShowGroupTree(ui->bsSkinTreeView1, m_groups);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSelectGroup::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelectGroup::~TfrmSelectGroup() = default;

void TfrmSelectGroup::selectNode(int nodeIndex)
{
    SetCurrentGroupNode(ui->bsSkinTreeView1, nodeIndex);
}

void TfrmSelectGroup::btnOKClick()
{
    const int node = CurrentGroupNode(ui->bsSkinTreeView1, m_groups);
    if (node < 0)
        return;
    if (m_groups.node(node).depth < 1) {
        ShowMsgBox(QStringLiteral("请选择分组！"));
        return;
    }
    m_chosen = m_groups.node(node).groupId;
    accept();
}

int ShowSelectGroup(QWidget *parent)
{
    // Kept past exec() for its answer (exec frees a dialog that deletes itself on close).
    auto dialog = std::make_unique<TfrmSelectGroup>(parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog->exec() == QDialog::Accepted ? dialog->chosenGroup() : kRootGroupId;
}
