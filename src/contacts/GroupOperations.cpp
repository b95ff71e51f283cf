/*
 * Adds, deletes and empties groups of contacts or phrases with one set of statements, taking table
 * names and the name limit from groupTableInfo. Table names cannot be bound as parameters, so they
 * are joined into the SQL text, while IDs and group names are bound. AddGroup and DeleteGroup run
 * their check again inside their own transaction, so an answer obtained before the user confirmed
 * is not relied on. A refusal returns before any row is changed.
 */
#include "contacts/GroupOperations.h"

#include "platform/db/Database.h"

namespace {

QString groupTable(GroupTable table)
{
    return QString::fromLatin1(groupTableInfo(table).groupTable);
}

QString memberTable(GroupTable table)
{
    return QString::fromLatin1(groupTableInfo(table).memberTable);
}

// The root and "未分组" are not rows of the table, so callers must deal with IDs 0 and -1 before
// asking here.
bool groupExists(Database &db, GroupTable table, int groupId)
{
    return !db.queryValue(QStringLiteral("SELECT 1 FROM ") + groupTable(table) + QStringLiteral(" WHERE ID = ?"),
                          groupId)
                .isNull();
}

// Looking at direct children is enough, because any deeper group has an ancestor directly under
// this one.
bool hasSubgroups(Database &db, GroupTable table, int groupId)
{
    return !db.queryValue(QStringLiteral("SELECT 1 FROM ") + groupTable(table) +
                              QStringLiteral(" WHERE ParentID = ? LIMIT 1"),
                          groupId)
                .isNull();
}

bool hasMembers(Database &db, GroupTable table, int groupId)
{
    return !db.queryValue(QStringLiteral("SELECT 1 FROM ") + memberTable(table) +
                              QStringLiteral(" WHERE GroupID = ? LIMIT 1"),
                          groupId)
                .isNull();
}

} // namespace

QString GroupResultMessage(GroupTable table, GroupResult result, const QString &groupName)
{
    switch (result) {
    case GroupResult::NameTooLong:
        return QStringLiteral("分组名称不能超过%1个字，请重新输入！").arg(groupTableInfo(table).maxNameLength);
    case GroupResult::SameName:
        return QStringLiteral("存在同名分组，请重新输入！");
    case GroupResult::HasSubgroups:
        // The name is joined with + and not through arg(), so a group name containing "%1" is
        // shown unchanged.
        return QStringLiteral("【") + groupName + QStringLiteral("】分组下有子分组，请先删除子分组！");
    // These results give an empty text. They are listed one by one without a default, so the
    // compiler can warn when a new result has no case.
    case GroupResult::Done:
    case GroupResult::NoSuchParent:
    case GroupResult::EmptyName:
    case GroupResult::FixedGroup:
    case GroupResult::NoSuchGroup:
    case GroupResult::HasMembers:
        break;
    }
    return QString();
}

QString AddGroupQuestion(const QString &name)
{
    return QStringLiteral("是否确定添加分组【") + name + QStringLiteral("】？");
}

QString DeleteGroupQuestion(const QString &name)
{
    return QStringLiteral("是否确定删除分组【") + name + QStringLiteral("】？");
}

QString DeleteMembersQuestion(GroupTable table, const QString &name)
{
    return QStringLiteral("【") + name +
           (table == GroupTable::Phrases ? QStringLiteral("】分组下有短语，是否一起删除？")
                                         : QStringLiteral("】分组下有客户信息，是否一起删除？"));
}

GroupResult CheckAddGroup(Database &db, GroupTable table, int parentId, const QString &name)
{
    // The root is accepted without a lookup because it has no row, and "未分组" can hold no
    // subgroups. Any other parent, say 7, must exist in the table.
    if (parentId == kUngroupedGroupId || (parentId != kRootGroupId && !groupExists(db, table, parentId)))
        return GroupResult::NoSuchParent;
    if (name.isEmpty())
        return GroupResult::EmptyName;
    const int maxLength = groupTableInfo(table).maxNameLength;
    // toUcs4() counts code points, so a character stored as two QChars counts once. With a limit
    // of 20, 20 such characters pass and 21 are refused; a limit of 0 skips the test.
    if (maxLength > 0 && name.toUcs4().size() > maxLength)
        return GroupResult::NameTooLong;
    // Names are unique in the whole table, under any parent.
    if (!db.queryValue(QStringLiteral("SELECT 1 FROM ") + groupTable(table) +
                           QStringLiteral(" WHERE GroupName = ? LIMIT 1"),
                       name)
             .isNull())
        return GroupResult::SameName;
    return GroupResult::Done;
}

GroupResult AddGroup(Database &db, GroupTable table, int parentId, const QString &name, int *newId)
{
    Transaction transaction(db);
    const GroupResult check = CheckAddGroup(db, table, parentId, name);
    if (check != GroupResult::Done)
        return check;
    db.execute(QStringLiteral("INSERT INTO ") + groupTable(table) +
                   QStringLiteral(" (GroupName, ParentID) VALUES (?, ?)"),
               name, parentId);
    // Read straight after the insert, before another insert on this connection could replace the
    // value.
    const int id = int(db.lastInsertId());
    transaction.commit();
    // Set only after the commit, so on a refusal or an exception the caller's variable keeps its
    // old value.
    if (newId)
        *newId = id;
    return GroupResult::Done;
}

GroupResult CheckDeleteGroup(Database &db, GroupTable table, int groupId)
{
    if (groupId == kRootGroupId || groupId == kUngroupedGroupId)
        return GroupResult::FixedGroup;
    if (!groupExists(db, table, groupId))
        return GroupResult::NoSuchGroup;
    // Subgroups are tested before members, so a group with both is refused outright and the user
    // is not asked about members of a group that cannot go.
    if (hasSubgroups(db, table, groupId))
        return GroupResult::HasSubgroups;
    if (hasMembers(db, table, groupId))
        return GroupResult::HasMembers;
    return GroupResult::Done;
}

GroupResult DeleteGroup(Database &db, GroupTable table, int groupId, MemberAction members)
{
    Transaction transaction(db);
    const GroupResult check = CheckDeleteGroup(db, table, groupId);
    // HasMembers stops the deletion only under Refuse; with Delete or Ungroup the caller has
    // already decided. Every other refusal holds whatever the action.
    if (check != GroupResult::Done && !(check == GroupResult::HasMembers && members != MemberAction::Refuse))
        return check;
    db.execute(QStringLiteral("DELETE FROM ") + groupTable(table) + QStringLiteral(" WHERE ID = ?"), groupId);
    // The group row and its members change in the same transaction, so no member is left pointing
    // at a deleted group if a statement fails. When the check returned Done there are no members
    // and these statements match nothing.
    if (members == MemberAction::Delete)
        db.execute(QStringLiteral("DELETE FROM ") + memberTable(table) + QStringLiteral(" WHERE GroupID = ?"), groupId);
    else if (members == MemberAction::Ungroup)
        db.execute(QStringLiteral("UPDATE ") + memberTable(table) +
                       QStringLiteral(" SET GroupID = ? WHERE GroupID = ?"),
                   kUngroupedGroupId, groupId);
    transaction.commit();
    return GroupResult::Done;
}

GroupResult EmptyGroup(Database &db, GroupTable table, int groupId, int *deleted)
{
    // Only the root is refused. Other IDs are not looked up, so one that no member carries gives
    // Done with a count of 0.
    if (groupId == kRootGroupId)
        return GroupResult::FixedGroup;
    Transaction transaction(db);
    const int count =
        db.execute(QStringLiteral("DELETE FROM ") + memberTable(table) + QStringLiteral(" WHERE GroupID = ?"), groupId);
    transaction.commit();
    if (deleted)
        *deleted = count;
    return GroupResult::Done;
}
