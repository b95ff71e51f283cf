#include "contacts/ui/GroupTreeView.h"

#include <QIcon>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The node pictures by image index: root, "未分组", a group.
const char *const kNodeIcons[] = {":/shell/icons/group-root.png", ":/shell/icons/group-none.png",
                                  ":/shell/icons/group.png"};
constexpr int kNodeRole = Qt::UserRole; // index into the shown GroupTree

} // namespace

void ShowGroupTree(QTreeWidget *widget, const GroupTree &tree)
{
    widget->setUpdatesEnabled(false);
    widget->clear();
    std::vector<QTreeWidgetItem *> items;
    items.reserve(size_t(tree.size()));
    for (int index = 0; index < tree.size(); ++index) {
        const GroupNode &node = tree.node(index);
        QTreeWidgetItem *item =
            node.parent < 0 ? new QTreeWidgetItem(widget) : new QTreeWidgetItem(items.at(size_t(node.parent)));
        item->setText(0, node.name);
        item->setIcon(0, QIcon(QString::fromLatin1(kNodeIcons[node.imageIndex()])));
        item->setData(0, kNodeRole, index);
        items.push_back(item);
    }
    widget->expandAll();
    widget->setUpdatesEnabled(true);
}

int CurrentGroupNode(const QTreeWidget *widget, const GroupTree &tree)
{
    const QTreeWidgetItem *item = widget->currentItem();
    if (!item)
        return -1;
    const int index = item->data(0, kNodeRole).toInt();
    return index >= 0 && index < tree.size() ? index : -1;
}

void SetCurrentGroupNode(QTreeWidget *widget, int nodeIndex)
{
    for (QTreeWidgetItemIterator it(widget); *it; ++it)
        if ((*it)->data(0, kNodeRole).toInt() == nodeIndex) {
            widget->setCurrentItem(*it);
            return;
        }
}
