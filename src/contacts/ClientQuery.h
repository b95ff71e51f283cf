#pragma once

#include "contacts/DisplayViews.h"
#include "contacts/GroupTree.h"
#include "platform/db/Statement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class Database;

// How a statement of a fill reads MYN_ClientInfo.
enum class ClientRead {
    // Through the GroupID index: best for the keys of the grid model (the
    // index alone answers them) and for a few groups.
    Keys,
    // Whole rows, or a sort of them: when the fill holds most contacts the
    // table is read in order instead, since the index would visit every
    // table page once per group (a million contacts: 1.3 s instead of 10 s).
    Rows,
};

// Which contacts the grid shows: a WHERE condition over MYN_ClientInfo with
// its bound values (the table's key column is ID). The windowed grid model
// takes selectSql() and values(); moyun-cli, exports and tests use the
// ready-made statements.
class ClientFill
{
public:
    ClientFill() = default; // every contact (no condition)

    // The contacts of one group ID.
    static ClientFill forGroup(int groupId);
    // The contacts of a list of group IDs (GroupID IN (...)); mostRows says
    // that the groups hold most contacts (see ClientRead::Rows).
    static ClientFill forGroups(const QList<int> &groupIds, bool mostRows = false);

    static QString table() { return QString::fromLatin1(kClientTable); }
    static QString keyColumn() { return QStringLiteral("ID"); }

    // "GroupID = ?", "GroupID IN (?,?,?)" ("+GroupID IN ..." for reading
    // rows of most contacts); empty for every contact. ID lists longer than
    // the engine's cap on bound values are written as numbers.
    QString where(ClientRead read = ClientRead::Keys) const;
    QVariantList values() const { return m_values; }
    bool mostRows() const { return m_mostRows; }

    // "SELECT <columns> FROM MYN_ClientInfo [WHERE ...] [ORDER BY ...]".
    // columns are written as given: take them from ViewColumns()/ClientColumns()
    // or ResolveSortColumn(), never from user text. An empty list selects *.
    QString selectSql(const QStringList &columns = {}, const QString &orderBy = QString(),
                      ClientRead read = ClientRead::Keys) const;
    QString countSql() const;

    // selectSql() prepared with the values bound, ready to step. Throws DbError.
    Statement select(Database &db, const QStringList &columns = {}, const QString &orderBy = QString(),
                     ClientRead read = ClientRead::Keys) const;
    qint64 count(Database &db) const; // throws DbError

private:
    QString m_condition; // after the column: "= ?", "IN (?,?)"; empty for every contact
    QVariantList m_values;
    bool m_mostRows = false;
};

// The grid's fill for a click on a node of the group tree:
// with showChildren ("显示子分组信息") and a node that has nodes
// below it, the node's group and every group below (CollectChildGroupIDs);
// otherwise the node's own group only ("只现在本组信息"). So the root with
// children lists every placed group, the root itself and "未分组". A list of
// more than half the tree's groups counts as holding most contacts.
ClientFill ClientFillForNode(const GroupTree &tree, int nodeIndex, bool showChildren);
// The same by group ID; an ID not placed in the tree fills its own rows.
ClientFill ClientFillForGroup(const GroupTree &tree, int groupId, bool showChildren);

// A sort column given by a user (a column name, or a caption of the view's
// columns), as the table spells it; empty when it is neither a column of the
// view nor of MYN_ClientInfo.
QString ResolveSortColumn(const QStringList &clientColumns, const QList<ViewColumn> &viewColumns, const QString &text);
// The ORDER BY text of a title click: the column in the grids' order
// (GridOrder.h), ascending or descending, equal values in ID order.
QString SortClause(const QString &column, bool descending);

// Deletes the contacts with these IDs in one transaction with one prepared
// statement; returns the number deleted. Throws DbError (nothing is deleted
// then).
int DeleteClients(Database &db, const QList<qint64> &ids);

// The MobilePhone of the contacts with these IDs, in the order of the IDs
// (a contact without one, or not there, gives nothing), as stored: looked
// up by key, or for a long list picked from one pass over the table.
// Throws DbError.
QStringList ClientMobilePhones(Database &db, const std::vector<qint64> &ids);

// A stored value as the grid shows it in text: trimmed text, dates
// yyyy-MM-dd, yes/no as "是"/"否", a null as empty text.
QString ClientValueText(const QVariant &value, int kind);
