#include "contacts/GroupTree.h"

#include "platform/db/Database.h"

#include <QDebug>
#include <QHash>
#include <QSet>

const GroupTableInfo &groupTableInfo(GroupTable table)
{
    static const GroupTableInfo contacts{"MYN_GroupInfo", "MYN_ClientInfo", 0};
    static const GroupTableInfo phrases{"MYN_SmsGroup", "MYN_SmsLibrary", 20};
    return table == GroupTable::Phrases ? phrases : contacts;
}

int GroupNode::imageIndex() const
{
    switch (kind) {
    case GroupNodeKind::Root:
        return 0;
    case GroupNodeKind::Ungrouped:
        return 1;
    case GroupNodeKind::Group:
        break;
    }
    return 2;
}

GroupTree::GroupTree() : GroupTree(fromRows({})) {}

int GroupTree::indexOf(int groupId) const
{
    if (groupId == kRootGroupId)
        return rootIndex();
    if (groupId == kUngroupedGroupId)
        return ungroupedIndex();
    for (int i = 1; i < ungroupedIndex(); ++i)
        if (m_nodes[size_t(i)].groupId == groupId)
            return i;
    return -1;
}

GroupTree GroupTree::fromRows(const std::vector<Row> &rows)
{
    // Children of each parent ID, in table order. IDs 0 and -1 stand for the
    // root and "未分组"; a row carrying one of them is no group of its own.
    QHash<int, std::vector<int>> childRows;
    for (int i = 0; i < int(rows.size()); ++i)
        if (rows[size_t(i)].id != kRootGroupId && rows[size_t(i)].id != kUngroupedGroupId)
            childRows[rows[size_t(i)].parentId].push_back(i);

    GroupTree tree{Unbuilt{}};
    GroupNode root;
    root.kind = GroupNodeKind::Root;
    root.groupId = kRootGroupId;
    root.name = kRootGroupName;
    tree.m_nodes.push_back(root);

    // Depth first without recursion: each stack entry is a placed node and
    // the position of its next child row. A group is placed only once, so a
    // cycle reachable from the root cannot repeat, and rows never reached
    // (orphans, cycles apart from the root) are left out.
    struct Frame {
        int node;
        int groupId;
        size_t next;
    };
    std::vector<Frame> stack{{0, kRootGroupId, 0}};
    QSet<int> placed;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        const auto found = childRows.constFind(frame.groupId);
        if (found == childRows.constEnd() || frame.next >= found->size()) {
            tree.m_nodes[size_t(frame.node)].subtreeEnd = tree.size();
            stack.pop_back();
            continue;
        }
        const Row &row = rows[size_t((*found)[frame.next++])];
        if (placed.contains(row.id))
            continue;
        placed.insert(row.id);
        GroupNode node;
        node.kind = GroupNodeKind::Group;
        node.groupId = row.id;
        node.name = row.name.trimmed();
        node.parent = frame.node;
        node.depth = tree.m_nodes[size_t(frame.node)].depth + 1;
        const int index = tree.size();
        tree.m_nodes[size_t(frame.node)].children.push_back(index);
        tree.m_nodes.push_back(node);
        stack.push_back({index, row.id, 0}); // frame may dangle now; not used below
    }

    GroupNode ungrouped;
    ungrouped.kind = GroupNodeKind::Ungrouped;
    ungrouped.groupId = kUngroupedGroupId;
    ungrouped.name = kUngroupedGroupName;
    ungrouped.parent = rootIndex();
    ungrouped.depth = 1;
    const int index = tree.size();
    ungrouped.subtreeEnd = index + 1;
    tree.m_nodes[0].children.push_back(index);
    tree.m_nodes[0].subtreeEnd = index + 1;
    tree.m_nodes.push_back(ungrouped);
    return tree;
}

GroupTree LoadGroupTree(Database &db, GroupTable table, QString *error)
{
    try {
        Statement statement =
            db.prepare(QStringLiteral("SELECT ID, GroupName, ParentID FROM ") +
                       QString::fromLatin1(groupTableInfo(table).groupTable) + QStringLiteral(" ORDER BY ID"));
        std::vector<GroupTree::Row> rows;
        while (statement.step())
            if (!statement.isNull(2)) // no parent at all: placed nowhere, like an orphan
                rows.push_back({int(statement.integer(0)), statement.text(1), int(statement.integer(2))});
        return GroupTree::fromRows(rows);
    } catch (const DbError &e) {
        qDebug() << "读分组失败！" << e.message();
        if (error)
            *error = e.message();
        return GroupTree();
    }
}

QList<int> CollectChildGroupIDs(const GroupTree &tree, int nodeIndex)
{
    QList<int> ids;
    if (nodeIndex < 0 || nodeIndex >= tree.size())
        return ids;
    const GroupNode &node = tree.node(nodeIndex);
    for (int i = nodeIndex; i < node.subtreeEnd; ++i)
        ids.append(tree.node(i).groupId);
    return ids;
}
