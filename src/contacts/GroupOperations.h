#pragma once

#include "contacts/GroupTree.h"

#include <QString>

class Database;

// Adding, deleting and emptying groups, with the checks the windows and
// moyun-cli share. Checks come back as values; the caller shows the message
// (GroupResultMessage) or asks the question. Every change runs in one
// transaction; database failures throw DbError.

enum class GroupResult {
    Done = 0,
    NoSuchParent = 1, // adding under "未分组" or under a group that is not in the table
    EmptyName = 2,
    SameName = 3,   // the name exists anywhere in the table: "存在同名分组，请重新输入！"
    FixedGroup = 4, // the root or "未分组" cannot be deleted (the root cannot be emptied)
    NoSuchGroup = 5,
    HasSubgroups = 6, // "【name】分组下有子分组，请先删除子分组！"
    HasMembers = 7,   // the members question must be answered first
    NameTooLong = 8,  // longer than the table's groups may be named (phrase groups: 20 characters)
};

// The message the windows show for a refusal (empty for Done and for
// refusals the windows pass over silently).
QString GroupResultMessage(GroupTable table, GroupResult result, const QString &groupName);

// The questions of the windows.
QString AddGroupQuestion(const QString &name);    // "是否确定添加分组【name】？"
QString DeleteGroupQuestion(const QString &name); // "是否确定删除分组【name】？"
// "【name】分组下有客户信息，是否一起删除？" (phrases: "…分组下有短语…"):
// Yes deletes the members, No makes them ungrouped, Cancel does nothing.
QString DeleteMembersQuestion(GroupTable table, const QString &name);
inline const QString kEmptyGroupDone = QStringLiteral("清空分组数据成功！");

// The checks of adding before the confirmation: Done, NoSuchParent,
// EmptyName (only an all-empty name; the name is used as typed), NameTooLong
// or SameName.
GroupResult CheckAddGroup(Database &db, GroupTable table, int parentId, const QString &name);
// Checks again and inserts the group; *newId receives its ID.
GroupResult AddGroup(Database &db, GroupTable table, int parentId, const QString &name, int *newId = nullptr);

// What becomes of the members of a deleted group.
enum class MemberAction {
    Refuse,  // a group with members is not deleted (HasMembers)
    Delete,  // the members are deleted with it (Yes)
    Ungroup, // the members move to "未分组" (No)
};

// The checks of deleting: FixedGroup, NoSuchGroup, HasSubgroups, HasMembers
// (the question is needed) or Done (no members: delete after confirming).
GroupResult CheckDeleteGroup(Database &db, GroupTable table, int groupId);
GroupResult DeleteGroup(Database &db, GroupTable table, int groupId, MemberAction members);

// Deletes the members filed directly in a group ("删除分组内所有数据"; the
// members of its subgroups stay). Allowed for "未分组" and any group ID,
// refused for the root (FixedGroup). *deleted receives the count.
GroupResult EmptyGroup(Database &db, GroupTable table, int groupId, int *deleted = nullptr);
