/*
 * Runs the phrase library window: a group tree and a phrase grid, both filled from the database.
 * Clicking a group loads its phrases into m_phrases, whose order is the row order of the grid;
 * picking a row copies that phrase into the memo, and in choose mode the OK button returns the
 * memo's text. Commands that change phrases or groups write to the database first and then load
 * the grid or the tree again, so m_phrases, m_shownGroup and m_groups follow what is stored. Node
 * indexes hold only until the next LoadGroupTree().
 */
#include "templates/ui/SmsLibrary.h"

#include "ui_SmsLibrary.h"

#include "app/ui/GuardedCommand.h"
#include "app/ui/MYNDM.h"
#include "app/ui/SharedDialogs.h"
#include "contacts/GroupOperations.h"
#include "contacts/ui/GroupTreeView.h"
#include "platform/db/Database.h"
#include "sending/BoxExport.h"
#include "templates/ui/AddSms.h"

#include <QMenu>
#include <QSignalBlocker>

namespace {

Database &db()
{
    return DMMYN->ADOConnection();
}

} // namespace

TfrmSmsLibrary::TfrmSmsLibrary(int mode, QWidget *parent)
    : TfrmBase(parent), ui(std::make_unique<Ui::TfrmSmsLibrary>()), m_mode(mode)
{
    ui->setupUi(this);
    removeBorderIcons();
    ui->splitter->setSizes({200, 440});
    // Only choose mode has a caller waiting for a text, so manage mode hides the button that
    // returns one.
    ui->btnOK->setVisible(m_mode == Choose);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmnSmslibrary"));
    menu->addAction(ui->mniAddGroup);
    menu->addAction(ui->mniDelGroup);
    // A scroll area reports the menu position in viewport coordinates, so the viewport has to map
    // it; mapping through the tree itself could be off by its frame and header.
    connect(ui->tvGroup, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(ui->tvGroup->viewport()->mapToGlobal(at)); });
    connect(ui->mniAddGroup, &QAction::triggered, this, &TfrmSmsLibrary::mniAddGroupClick);
    connect(ui->mniDelGroup, &QAction::triggered, this, &TfrmSmsLibrary::mniDelGroupClick);
    connect(ui->tvGroup, &QTreeWidget::itemClicked, this, &TfrmSmsLibrary::tvGroupClick);
    connect(ui->tvGroup, &QTreeWidget::itemActivated, this, &TfrmSmsLibrary::tvGroupClick);
    connect(ui->bsSkinDBGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { bsSkinDBGrid1Click(row); });
    // Moving through the phrases with the keys picks them as a click does.
    connect(ui->bsSkinDBGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int) { bsSkinDBGrid1Click(row); });
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmSmsLibrary::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnAdd, &QPushButton::clicked, this, &TfrmSmsLibrary::btnAddClick);
    connect(ui->btnDelete, &QPushButton::clicked, this, &TfrmSmsLibrary::btnDeleteClick);
    connect(ui->btnOut, &QPushButton::clicked, this, &TfrmSmsLibrary::btnOutClick);

    LoadGroupTree();
    showPhrases(kRootGroupId); // the phrases filed under the root itself
}

// Defaulted here, where ui_SmsLibrary.h has made the Ui class complete; unique_ptr could not
// delete it from the header's forward declaration.
TfrmSmsLibrary::~TfrmSmsLibrary() = default;

void TfrmSmsLibrary::LoadGroupTree()
{
    // The leading :: picks the free function, since the plain name would find this method. The
    // tree is replaced as a whole, so node indexes taken earlier no longer apply.
    m_groups = ::LoadGroupTree(db(), GroupTable::Phrases);
    ShowGroupTree(ui->tvGroup, m_groups);
}

int TfrmSmsLibrary::selectedNode() const
{
    return CurrentGroupNode(ui->tvGroup, m_groups);
}

void TfrmSmsLibrary::selectNode(int nodeIndex)
{
    // Setting the current node from code raises no itemClicked, so the click handler is called by
    // hand.
    SetCurrentGroupNode(ui->tvGroup, nodeIndex);
    tvGroupClick();
}

void TfrmSmsLibrary::showPhrases(int groupId)
{
    // The group is noted only after the query has returned: a query that throws leaves the old
    // phrases and their group together.
    GuardedCommand([&] {
        m_phrases = PhrasesOfGroup(db(), groupId);
        m_shownGroup = groupId;
    });
    QTableWidget *grid = ui->bsSkinDBGrid1;
    // Filled and marked, not picked: the memo keeps its text until a phrase is chosen.
    const QSignalBlocker quiet(grid);
    grid->setRowCount(int(m_phrases.size()));
    for (int row = 0; row < int(m_phrases.size()); ++row)
        grid->setItem(row, 0, new QTableWidgetItem(m_phrases.at(size_t(row)).content));
    // The first row becomes current so that btnDeleteClick() has a row to work on without a
    // further click.
    if (!m_phrases.empty())
        grid->setCurrentCell(0, 0);
}

void TfrmSmsLibrary::tvGroupClick()
{
    const int node = selectedNode();
    // With no node chosen, or one at depth 0, the grid keeps the group it already shows.
    if (node < 0 || m_groups.node(node).depth < 1)
        return;
    showPhrases(m_groups.node(node).groupId);
}

void TfrmSmsLibrary::bsSkinDBGrid1Click(int row)
{
    if (row < 0 || row >= int(m_phrases.size()))
        return;
    // Moving to another row emits currentCellChanged, which calls this method again with the same
    // row. That inner call changes nothing in the grid, so the recursion ends there.
    ui->bsSkinDBGrid1->setCurrentCell(row, 0);
    ui->bsSkinMemo1->setPlainText(m_phrases.at(size_t(row)).content.trimmed());
}

void TfrmSmsLibrary::btnOKClick()
{
    // Taken from the memo, not from m_phrases, so it is the text on display that goes back.
    m_chosenText = ui->bsSkinMemo1->toPlainText().trimmed();
    accept();
}

void TfrmSmsLibrary::btnAddClick()
{
    // The new phrase goes to the group shown unless another is chosen, and
    // the grid then shows the group it went to, so it is seen where it is.
    const int node = selectedNode();
    const bool inGroup = node >= 0 && m_groups.node(node).depth >= 1;
    int groupId = kUngroupedGroupId;
    // The dialog writes the group it used into groupId; a cancelled dialog leaves the tree and the
    // grid as they are.
    if (!ShowAddSms(this, inGroup ? node : -1, &groupId))
        return;
    SetCurrentGroupNode(ui->tvGroup, m_groups.indexOf(groupId));
    showPhrases(groupId);
}

void TfrmSmsLibrary::btnDeleteClick()
{
    const int row = ui->bsSkinDBGrid1->currentRow();
    if (row < 0 || row >= int(m_phrases.size()))
        return;
    if (ShowMsgBox(QStringLiteral("是否确定删除短语内容？"), QStringLiteral("确定"), MsgKind::Confirmation,
                   MsgButtons::OkCancel) != mrOk)
        return;
    GuardedCommand([&] { DeletePhrase(db(), m_phrases.at(size_t(row)).id); });
    // Uses the group of the grid, not the tree's selection. The two can differ, because a click on
    // a depth 0 node does not change the grid.
    showPhrases(m_shownGroup);
}

void TfrmSmsLibrary::btnOutClick()
{
    if (m_phrases.empty())
        return;
    TPubFileDialog &dialog = DMMYN->PubSaveDialog();
    // The dialog is held by DMMYN and reached by reference, so the filter is set before each run
    // instead of relying on what it held before.
    dialog.Filter = ExportFilter();
    dialog.FilterIndex = 1;
    if (!dialog.Execute())
        return;
    const QString file = ExportFileName(dialog.FileName, dialog.FilterIndex);
    QString error;
    // Exports just the phrases in the grid. A result below 0 means failure; otherwise it is the
    // number to report.
    const int written = ExportPhrases(m_phrases, file, &error);
    if (written < 0)
        ShowMsgBox(QStringLiteral("导出短语失败：") + error, QStringLiteral("提示"), MsgKind::Error, MsgButtons::OK);
    else
        ShowMsgBox(QStringLiteral("导出短语成功，共%1条！").arg(written));
}

void TfrmSmsLibrary::mniAddGroupClick()
{
    const int node = selectedNode();
    // With nothing selected the new group goes under the root. The ungrouped group takes no
    // subgroups, so the command stops there.
    const int parent = node < 0 ? kRootGroupId : m_groups.node(node).groupId;
    if (parent == kUngroupedGroupId)
        return;
    QString name;
    if (!DMMYN->InputDialog().Execute(QStringLiteral("提示"), QStringLiteral("请输入分组！"), name) || name.isEmpty())
        return;
    GuardedCommand([&] {
        // One result carries both steps: the check decides whether the user is asked at all, and
        // AddGroup() then replaces it, so the message below covers a refusal by either.
        GroupResult result = CheckAddGroup(db(), GroupTable::Phrases, parent, name);
        if (result == GroupResult::Done) {
            if (ShowMsgBox(AddGroupQuestion(name), QStringLiteral("提示"), MsgKind::Confirmation,
                           MsgButtons::OkCancel) != mrOk)
                return;
            result = AddGroup(db(), GroupTable::Phrases, parent, name);
        }
        const QString message = GroupResultMessage(GroupTable::Phrases, result, name);
        if (!message.isEmpty())
            ShowMsgBox(message, QStringLiteral("提示"), MsgKind::Warning, MsgButtons::OK);
        if (result == GroupResult::Done)
            LoadGroupTree();
    });
}

void TfrmSmsLibrary::mniDelGroupClick()
{
    const int node = selectedNode();
    if (node < 0 || m_groups.node(node).depth < 1 || m_groups.node(node).groupId == kUngroupedGroupId)
        return;
    // Copied out of the node because LoadGroupTree() below replaces m_groups, while the id is
    // still compared after that.
    const int groupId = m_groups.node(node).groupId;
    const QString name = m_groups.node(node).name;
    if (ShowMsgBox(DeleteGroupQuestion(name), QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) ==
        mrCancel)
        return;
    GuardedCommand([&] {
        // Refuse goes to DeleteGroup() unchanged when the check finds no members; only the user's
        // yes or no turns it into Delete or Ungroup.
        MemberAction members = MemberAction::Refuse;
        const GroupResult check = CheckDeleteGroup(db(), GroupTable::Phrases, groupId);
        if (check == GroupResult::HasMembers) {
            const int answer = ShowMsgBox(DeleteMembersQuestion(GroupTable::Phrases, name), QStringLiteral("提示"),
                                          MsgKind::Information, MsgButtons::YesNoCancel);
            if (answer != mrYes && answer != mrNo)
                return;
            members = answer == mrYes ? MemberAction::Delete : MemberAction::Ungroup;
        } else if (check != GroupResult::Done) {
            const QString message = GroupResultMessage(GroupTable::Phrases, check, name);
            if (!message.isEmpty())
                ShowMsgBox(message, QStringLiteral("提示"), MsgKind::Information, MsgButtons::OK);
            return;
        }
        DeleteGroup(db(), GroupTable::Phrases, groupId, members);
        LoadGroupTree();
        // The grid no longer shows phrases that were deleted or moved with
        // the group: it goes back to the root's own phrases.
        if (m_shownGroup == groupId)
            showPhrases(kRootGroupId);
    });
}

bool ShowSmsLibrary(int mode, QString *text, QWidget *parent)
{
    // Kept past exec() for its text (exec frees a dialog that deletes itself on close).
    auto window = std::make_unique<TfrmSmsLibrary>(mode, parent);
    // The unique_ptr owns the window, so a delete on close would free it twice.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    const bool confirmed = window->exec() == QDialog::Accepted;
    if (confirmed && text && mode == TfrmSmsLibrary::Choose)
        *text = window->chosenText();
    // Manage mode returns false however the window was closed.
    return confirmed && mode == TfrmSmsLibrary::Choose;
}
