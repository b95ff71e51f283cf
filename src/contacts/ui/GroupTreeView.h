#pragma once

#include "contacts/GroupTree.h"

class QTreeWidget;

// Every group tree widget (the contact page, the phrase library, the contact
// picker, the group choosers) shows a GroupTree the same way: one item per
// node with its picture, all expanded, each item remembering its node.

// Replaces the widget's items with the tree's nodes.
void ShowGroupTree(QTreeWidget *widget, const GroupTree &tree);

// The node of the widget's current item; -1 when none is current.
int CurrentGroupNode(const QTreeWidget *widget, const GroupTree &tree);

// Makes the item of a node the widget's current one (tests and windows that
// preselect a group).
void SetCurrentGroupNode(QTreeWidget *widget, int nodeIndex);
