#pragma once

#include <QList>
#include <QString>

#include <vector>

class Database;

// Contacts and phrases are filed in trees of named groups kept in two tables
// of the same shape (ID, GroupName, ParentID). Group 0 is the root "所有分组"
// (top-level groups have ParentID 0, and rows with GroupID 0 belong to the
// root itself); -1 is "未分组". Neither is ever a row of a group table.

enum class GroupTable {
    Contacts, // MYN_GroupInfo, members in MYN_ClientInfo
    Phrases,  // MYN_SmsGroup, members in MYN_SmsLibrary
};

struct GroupTableInfo {
    const char *groupTable;  // "MYN_GroupInfo"
    const char *memberTable; // "MYN_ClientInfo"
    int maxNameLength;       // characters a group name may hold; 0 for no limit
};
const GroupTableInfo &groupTableInfo(GroupTable table);

inline constexpr int kRootGroupId = 0;
inline constexpr int kUngroupedGroupId = -1;
inline const QString kRootGroupName = QStringLiteral("所有分组");
inline const QString kUngroupedGroupName = QStringLiteral("未分组");

enum class GroupNodeKind { Root, Group, Ungrouped };

struct GroupNode {
    GroupNodeKind kind = GroupNodeKind::Group;
    int groupId = 0;           // 0 for the root, -1 for "未分组", else the row's ID
    QString name;              // trimmed GroupName, or the fixed texts above
    int parent = -1;           // index of the parent node; -1 for the root
    int depth = 0;             // 0 for the root
    int subtreeEnd = 0;        // nodes below this one are the indexes (this, subtreeEnd)
    std::vector<int> children; // indexes, in table order

    // Image of the tree widgets: 0 root, 1 "未分组", 2 a group.
    int imageIndex() const;
};

// One group tree as data, shared by every tree widget (contact groups, the
// phrase library, the contact picker): the widgets walk nodes() in order and
// attach each node under nodes()[parent].
//
// Nodes are in depth-first order: the root first, then every group under its
// parent in table order, "未分组" last as the root's last child. Each group
// is placed once. A group whose parent does not exist is left out, and so is
// every group of a ParentID cycle (A under B under A), with all groups below
// them: none of them is reachable from the root.
class GroupTree
{
public:
    GroupTree(); // the root and "未分组" only

    const std::vector<GroupNode> &nodes() const { return m_nodes; }
    const GroupNode &node(int index) const { return m_nodes.at(size_t(index)); }
    int size() const { return int(m_nodes.size()); }
    static constexpr int rootIndex() { return 0; }
    int ungroupedIndex() const { return size() - 1; }

    // The node of a group ID (0 the root, -1 "未分组"); -1 when not placed.
    int indexOf(int groupId) const;

    // Builds the tree from rows (ID, name, ParentID) in table order.
    struct Row {
        int id;
        QString name;
        int parentId;
    };
    static GroupTree fromRows(const std::vector<Row> &rows);

private:
    struct Unbuilt {};
    explicit GroupTree(Unbuilt) {}

    std::vector<GroupNode> m_nodes;
};

// Reads the group table once and builds its tree. A failure leaves the root
// and "未分组" only; it goes to the debug output ("读分组失败！") and *error,
// never to the user.
GroupTree LoadGroupTree(Database &db, GroupTable table, QString *error = nullptr);

// The node's group ID followed by the IDs of every node below it, depth
// first (for the root: 0, every placed group, -1).
QList<int> CollectChildGroupIDs(const GroupTree &tree, int nodeIndex);
