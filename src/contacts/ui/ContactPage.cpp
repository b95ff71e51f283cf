/*
 * Connects the group tree and the contact commands of the main window to the grid and the group
 * operations. A tree click is turned into a node of m_groups and then into a fill of the grid.
 * Commands on groups change the database first and then reload the tree or refill the grid, since
 * both show what was read earlier. Commands on selected contacts go straight to ClientGrid. Node
 * numbers are positions in the current m_groups and must not be kept across LoadGroupTree.
 */
#include "contacts/ui/ContactPage.h"

#include "app/Session.h"
#include "app/ui/GuardedCommand.h"
#include "app/ui/MYNDM.h"
#include "app/ui/Main.h"
#include "app/ui/SharedDialogs.h"
#include "app/ui/WaitCursor.h"
#include "contacts/ClientQuery.h"
#include "contacts/GroupOperations.h"
#include "contacts/ui/ClientEditorCommands.h"
#include "contacts/ui/ClientGrid.h"
#include "contacts/ui/ContactTools.h"
#include "contacts/ui/CustomFieldsSet.h"
#include "contacts/ui/ExcelImport.h"
#include "contacts/ui/GroupTreeView.h"
#include "platform/db/Database.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

// Controls this page works with.
const char *const kPageControls[] = {"btnDelClient",      "lblSelectAll",         "lblSelectNo",
                                     "lblSelectReverse",  "cbbViewList",          "btnDisplayViewSet",
                                     "chkDisplayOneself", "chkDisplayChildGroup", "bsSkinMenuSpeedButton1"};

Database &db()
{
    return DMMYN->ADOConnection();
}

void warn(const QString &text, int kind)
{
    ShowMsgBox(text, QStringLiteral("提示"), kind, MsgButtons::OK);
}

// Shows the message of a refusal (some refusals pass silently); true for
// anything but Done.
bool refused(GroupResult result, const QString &groupName, int kind)
{
    if (result == GroupResult::Done)
        return false;
    // An empty message marks a silent refusal. The function still returns true for it, so the
    // caller stops either way.
    const QString message = GroupResultMessage(GroupTable::Contacts, result, groupName);
    if (!message.isEmpty())
        warn(message, kind);
    return true;
}

} // namespace

ContactPage::ContactPage(TFrmMain &window)
    : QObject(&window), m_window(window), m_tree(window.groupTree()),
      m_childGroups(window.findChild<QRadioButton *>(QStringLiteral("chkDisplayChildGroup"))),
      m_grid(new ClientGrid(window, this))
{
    setUpCommands();
    new ContactTools(window, *this);
    ConnectImportCommands(window, *this);
    new ClientEditorCommands(window, *this);
    LoadGroupTree();
    // The lambda reads CurrentViewName when the signal arrives, not when the page is built, so a
    // setting changed in between is respected.
    connect(&m_window, &TFrmMain::startupSequenceStarting, this, [this] { m_grid->LoadViewList(CurrentViewName); });
    connect(&m_window, &TFrmMain::windowShown, this, &ContactPage::showRootContacts);
}

void ContactPage::setUpCommands()
{
    // A control name that the window does not have is skipped without notice, so a misspelt entry
    // in the table shows up only as a control that stays disabled.
    for (const char *name : kPageControls)
        if (auto *control = m_window.findChild<QWidget *>(QString::fromLatin1(name)))
            control->setEnabled(true);

    connect(m_tree, &QTreeWidget::itemClicked, this, &ContactPage::tvGroupClick);
    connect(m_tree, &QTreeWidget::itemActivated, this, &ContactPage::tvGroupClick);
    // Both radio buttons run the same handler, which fills the grid again for the current group.
    // The clicked signal comes from user clicks and not from setChecked, so setting a button in
    // code does not refill.
    for (const char *name : {"chkDisplayOneself", "chkDisplayChildGroup"})
        if (auto *radio = m_window.findChild<QRadioButton *>(QString::fromLatin1(name)))
            connect(radio, &QAbstractButton::clicked, this, &ContactPage::tvGroupClick);

    m_window.enableCommand(QStringLiteral("mniAddGroup"), this, &ContactPage::mniAddGroupClick);
    m_window.enableCommand(QStringLiteral("mniDelGroup"), this, &ContactPage::mniDelGroupClick);
    m_window.enableCommand(QStringLiteral("mniDelClients"), this, &ContactPage::mniDelClientsClick);
    m_window.enableCommand(QStringLiteral("mniGroupSendSms"), this, &ContactPage::mniGroupSendSmsClick);
    m_window.enableCommand(QStringLiteral("N25"), this, &ContactPage::N25Click);
    m_window.enableCommand(QStringLiteral("mniDelete"), m_grid, &ClientGrid::btnDelClientClick);
    m_window.enableCommand(QStringLiteral("mniSendSms"), m_grid, &ClientGrid::mniSendSmsClick);
    m_window.enableCommand(QStringLiteral("mniSms"), m_grid, &ClientGrid::mniSendSmsClick);

    if (auto *button = m_window.findChild<QAbstractButton *>(QStringLiteral("btnDelClient")))
        connect(button, &QAbstractButton::clicked, m_grid, &ClientGrid::btnDelClientClick);
    if (auto *button = m_window.findChild<QAbstractButton *>(QStringLiteral("btnDisplayViewSet")))
        connect(button, &QAbstractButton::clicked, m_grid, &ClientGrid::btnDisplayViewSetClick);
    // The table pairs each link label with a member function of the grid. The handlers take no
    // argument, so Qt drops the link text that linkActivated sends.
    const struct {
        const char *label;
        void (ClientGrid::*handler)();
    } links[] = {{"lblSelectAll", &ClientGrid::lblSelectAllClick},
                 {"lblSelectNo", &ClientGrid::lblSelectNoClick},
                 {"lblSelectReverse", &ClientGrid::lblSelectReverseClick}};
    for (const auto &link : links)
        if (auto *label = m_window.findChild<QLabel *>(QString::fromLatin1(link.label)))
            connect(label, &QLabel::linkActivated, m_grid, link.handler);
}

void ContactPage::LoadGroupTree()
{
    // The leading :: is required: inside the class the plain name finds this member function,
    // which hides the free function. The tree is rebuilt straight after m_groups, because
    // selectedNode looks tree items up in it.
    m_groups = ::LoadGroupTree(db(), GroupTable::Contacts);
    ShowGroupTree(m_tree, m_groups);
}

int ContactPage::selectedNode() const
{
    return CurrentGroupNode(m_tree, m_groups);
}

// Returns false and leaves *groupId alone when no group node is current.
bool ContactPage::selectedGroup(int *groupId) const
{
    const int index = selectedNode();
    if (index < 0)
        return false;
    *groupId = m_groups.node(index).groupId;
    return true;
}

void ContactPage::tvGroupClick()
{
    const int index = selectedNode();
    if (index < 0)
        return;
    // The radio button is read at each fill, so the choice between the group alone and the group
    // with its subgroups applies to whichever node is current now.
    m_grid->fill(ClientFillForNode(m_groups, index, m_childGroups->isChecked()));
}

void ContactPage::showRootContacts()
{
    m_grid->fill(ClientFill::forGroup(kRootGroupId));
}

void ContactPage::mniAddGroupClick()
{
    GuardedCommand([&] {
        int parent = 0;
        // No subgroup can be added below the ungrouped node; the command ends without a message
        // there.
        if (!selectedGroup(&parent) || parent == kUngroupedGroupId)
            return;
        QString name;
        if (!DMMYN->InputDialog().Execute(QStringLiteral("提示"), QStringLiteral("请输入分组！"), name) ||
            name.isEmpty())
            return;
        // The name is checked before the user is asked to confirm, so a refused name never reaches
        // the question. AddGroup reports a result of its own, which is tested as well, and the
        // tree is reloaded only when it succeeded.
        if (refused(CheckAddGroup(db(), GroupTable::Contacts, parent, name), name, MsgKind::Warning))
            return;
        if (ShowMsgBox(AddGroupQuestion(name), QStringLiteral("提示"), MsgKind::Confirmation, MsgButtons::OkCancel) !=
            mrOk)
            return;
        if (!refused(AddGroup(db(), GroupTable::Contacts, parent, name), name, MsgKind::Warning))
            LoadGroupTree();
    });
}

void ContactPage::mniDelGroupClick()
{
    GuardedCommand([&] {
        const int index = selectedNode();
        if (index < 0 || m_groups.node(index).kind != GroupNodeKind::Group)
            return;
        // A copy, so the name and id used below do not depend on m_groups staying unchanged while
        // the message boxes are open.
        const GroupNode node = m_groups.node(index);
        if (ShowMsgBox(DeleteGroupQuestion(node.name), QStringLiteral("提示"), MsgKind::Confirmation,
                       MsgButtons::OkCancel) == mrCancel)
            return;
        GroupResult result = CheckDeleteGroup(db(), GroupTable::Contacts, node.groupId);
        // Stays at Refuse when the check found no members, so DeleteGroup is not told to delete or
        // ungroup contacts the user was never asked about.
        MemberAction members = MemberAction::Refuse;
        // Members are not a refusal yet but a second question. Yes deletes them, No keeps them as
        // ungrouped, and any other answer leaves the group as it is.
        if (result == GroupResult::HasMembers) {
            const int answer = ShowMsgBox(DeleteMembersQuestion(GroupTable::Contacts, node.name),
                                          QStringLiteral("提示"), MsgKind::Information, MsgButtons::YesNoCancel);
            if (answer != mrYes && answer != mrNo)
                return;
            members = answer == mrYes ? MemberAction::Delete : MemberAction::Ungroup;
            // The answer settles the HasMembers result, so it is reset to let the next test pass.
            // With the answer No, members becomes Ungroup, refused() sees Done and returns false,
            // and DeleteGroup runs.
            result = GroupResult::Done;
        }
        if (refused(result, node.name, MsgKind::Information))
            return;
        {
            WaitCursor wait;
            result = DeleteGroup(db(), GroupTable::Contacts, node.groupId, members);
        }
        // The return value is not needed: the tree is reloaded after a failure too, so it shows
        // what the database holds now.
        refused(result, node.name, MsgKind::Information);
        LoadGroupTree();
    });
}

void ContactPage::mniDelClientsClick()
{
    GuardedCommand([&] {
        const int index = selectedNode();
        // Unlike deleting a group, this accepts every node except the root.
        if (index < 0 || m_groups.node(index).kind == GroupNodeKind::Root)
            return;
        {
            WaitCursor wait;
            EmptyGroup(db(), GroupTable::Contacts, m_groups.node(index).groupId);
        }
        // The grid still holds the keys read before the group was emptied, so it has to be filled
        // again.
        tvGroupClick();
        m_window.setStatusText(kEmptyGroupDone);
    });
}

bool ContactPage::selectGroupContacts()
{
    if (selectedNode() < 0)
        return false;
    // The fill must come before the selection, because selecting works on the rows the grid shows.
    // It follows the radio buttons, so with subgroups switched on their contacts are selected and
    // sent to as well.
    tvGroupClick();
    m_grid->lblSelectAllClick();
    return true;
}

void ContactPage::mniGroupSendSmsClick()
{
    if (selectGroupContacts())
        m_grid->mniSendSmsClick();
}

void ContactPage::N25Click()
{
    // The grid shows the new captions and switches at once (a grid still on
    // its first columns keeps them until a view is chosen).
    auto *views = m_window.findChild<QComboBox *>(QStringLiteral("cbbViewList"));
    // The columns are rebuilt by a direct call because the combo's text stays the same, and the
    // grid otherwise rebuilds only when that text changes.
    if (ShowCustomFieldsSet(&m_window) && views->currentIndex() >= 0)
        m_grid->BuildClientGrid(views->currentText());
}

QObject *CreateContactPage(TFrmMain &window)
{
    // The page makes the window its QObject parent, so the window deletes it and the caller need
    // not keep the pointer.
    return new ContactPage(window);
}
