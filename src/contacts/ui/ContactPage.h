#pragma once

#include "contacts/GroupTree.h"

#include <QObject>

class ClientGrid;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFrmMain;

// The contact page of the main window: the group tree with its popup (add,
// delete and empty a group, send to a group), the two radio buttons that
// choose between a group's own contacts and those of its subgroups too, and
// the contact grid (ClientGrid) with its tools, popup and view list. Also
// "自定义字段管理" of the menu.
class ContactPage : public QObject
{
    Q_OBJECT

public:
    explicit ContactPage(TFrmMain &window);

    ClientGrid &grid() { return *m_grid; }
    const GroupTree &groups() const { return m_groups; }

    // Rebuilds tvGroup from MYN_GroupInfo; the selection is lost.
    void LoadGroupTree();
    // The group ID of the selected node: 0 for the root, -1 for "未分组";
    // false when no node is selected.
    bool selectedGroup(int *groupId) const;

    // The handlers, also for tests.
    void tvGroupClick(); // fills the grid for the selected node
    void mniAddGroupClick();
    void mniDelGroupClick();
    void mniDelClientsClick();
    void mniGroupSendSmsClick();
    // The group popup's send commands: the grid filled from the selected
    // group and every row selected; false when no group is selected.
    bool selectGroupContacts();
    void N25Click();
    // The showing steps of the window: the grid's first fill.
    void showRootContacts();

private:
    void setUpCommands();
    int selectedNode() const; // index into groups(); -1 when none

    TFrmMain &m_window;
    QTreeWidget *m_tree;
    QRadioButton *m_childGroups;
    ClientGrid *m_grid;
    GroupTree m_groups;
};

// The factory the program registers with the main window.
QObject *CreateContactPage(TFrmMain &window);
