#include "contacts/ClientQuery.h"

#include "platform/db/Database.h"

#include <optional>
#include <unordered_map>
#include <vector>

namespace {

// The engine refuses statements with more bound values than its limit
// (999 in some builds).
constexpr int kMaxBoundIds = 500;

// Above this many IDs, ClientMobilePhones reads the table in one pass (a
// million lookups take about five times as long as the pass over a million
// rows).
constexpr size_t kLookUpAtMost = 50000;

} // namespace

ClientFill ClientFill::forGroup(int groupId)
{
    ClientFill fill;
    fill.m_condition = QStringLiteral("= ?");
    fill.m_values = {groupId};
    return fill;
}

ClientFill ClientFill::forGroups(const QList<int> &groupIds, bool mostRows)
{
    if (groupIds.size() == 1)
        return forGroup(groupIds.constFirst());
    ClientFill fill;
    fill.m_mostRows = mostRows;
    if (groupIds.isEmpty()) {
        fill.m_condition = QStringLiteral("IN ()"); // nobody
        return fill;
    }
    QStringList items;
    if (groupIds.size() > kMaxBoundIds) {
        // Past the engine's limit of bound values the IDs are written as
        // numbers: they are ints of the group table, never text.
        for (const int id : groupIds)
            items << QString::number(id);
    } else {
        for (const int id : groupIds) {
            items << QStringLiteral("?");
            fill.m_values.append(id);
        }
    }
    fill.m_condition = QStringLiteral("IN (") + items.join(QLatin1Char(',')) + QLatin1Char(')');
    return fill;
}

QString ClientFill::where(ClientRead read) const
{
    if (m_condition.isEmpty())
        return QString();
    // A unary plus keeps the engine from reading the term through the index.
    const bool tableOrder = read == ClientRead::Rows && m_mostRows;
    return (tableOrder ? QStringLiteral("+GroupID ") : QStringLiteral("GroupID ")) + m_condition;
}

QString ClientFill::selectSql(const QStringList &columns, const QString &orderBy, ClientRead read) const
{
    QString sql = QStringLiteral("SELECT ") +
                  (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", "))) +
                  QStringLiteral(" FROM ") + table();
    const QString condition = where(read);
    if (!condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + condition;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

QString ClientFill::countSql() const
{
    return selectSql({QStringLiteral("count(*)")});
}

Statement ClientFill::select(Database &db, const QStringList &columns, const QString &orderBy, ClientRead read) const
{
    Statement statement = db.prepare(selectSql(columns, orderBy, read));
    int index = 1;
    for (const QVariant &value : m_values)
        statement.bind(index++, value);
    return statement;
}

qint64 ClientFill::count(Database &db) const
{
    Statement statement = select(db, {QStringLiteral("count(*)")});
    return statement.step() ? statement.integer(0) : 0;
}

ClientFill ClientFillForNode(const GroupTree &tree, int nodeIndex, bool showChildren)
{
    if (nodeIndex < 0 || nodeIndex >= tree.size())
        return ClientFill::forGroups({});
    const GroupNode &node = tree.node(nodeIndex);
    if (showChildren && !node.children.empty()) {
        const QList<int> ids = CollectChildGroupIDs(tree, nodeIndex);
        return ClientFill::forGroups(ids, ids.size() * 2 > tree.size());
    }
    return ClientFill::forGroup(node.groupId);
}

ClientFill ClientFillForGroup(const GroupTree &tree, int groupId, bool showChildren)
{
    const int index = tree.indexOf(groupId);
    if (index < 0)
        return ClientFill::forGroup(groupId);
    return ClientFillForNode(tree, index, showChildren);
}

QString ResolveSortColumn(const QStringList &clientColumns, const QList<ViewColumn> &viewColumns, const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return QString();
    for (const ViewColumn &column : viewColumns)
        if (column.field.compare(wanted, Qt::CaseInsensitive) == 0 || column.caption == wanted)
            return ClientColumn(clientColumns, column.field);
    return ClientColumn(clientColumns, wanted);
}

QString SortClause(const QString &column, bool descending)
{
    // The grids' order (pinyin for Chinese, case ignored), equal values in
    // key order, as the grid model sorts.
    return QStringLiteral("GridOrder(") + Database::quoteIdentifier(column) +
           (descending ? QStringLiteral(") DESC, ID") : QStringLiteral("), ID"));
}

int DeleteClients(Database &db, const QList<qint64> &ids)
{
    Transaction transaction(db);
    Statement statement = db.prepare(QStringLiteral("DELETE FROM MYN_ClientInfo WHERE ID = ?"));
    int deleted = 0;
    for (const qint64 id : ids) {
        statement.bind(1, id).exec();
        deleted += db.changes();
        statement.reset();
    }
    transaction.commit();
    return deleted;
}

QStringList ClientMobilePhones(Database &db, const std::vector<qint64> &ids)
{
    // Each ID's place in the answer.
    std::unordered_map<qint64, std::vector<size_t>> places;
    places.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        places[ids[i]].push_back(i);
    std::vector<std::optional<QString>> found(ids.size());
    const auto file = [&](qint64 id, const Statement &row, int column) {
        const auto it = places.find(id);
        if (it == places.end() || row.isNull(column))
            return;
        for (const size_t place : it->second)
            found[place] = row.text(column);
    };
    // A few IDs are looked up one by one; many are picked from one pass
    // over the table, which costs less than as many lookups.
    if (ids.size() <= kLookUpAtMost) {
        Statement lookup = db.prepare(QStringLiteral("SELECT MobilePhone FROM MYN_ClientInfo WHERE ID = ?"));
        for (const auto &entry : places) {
            lookup.bind(1, entry.first);
            if (lookup.step())
                file(entry.first, lookup, 0);
            lookup.reset();
        }
    } else {
        Statement scan = db.prepare(QStringLiteral("SELECT ID, MobilePhone FROM MYN_ClientInfo"));
        while (scan.step())
            file(scan.integer(0), scan, 1);
    }
    QStringList phones;
    for (const std::optional<QString> &phone : found)
        if (phone)
            phones.append(*phone);
    return phones;
}

QString ClientValueText(const QVariant &value, int kind)
{
    if (value.isNull())
        return QString();
    switch (kind) {
    case int(FieldKind::YesNo): {
        bool number = false;
        const double n = value.toString().trimmed().toDouble(&number);
        const bool yes =
            number ? n != 0.0 : value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return yes ? QStringLiteral("是") : QStringLiteral("否");
    }
    case int(FieldKind::Date): {
        const QString text = value.toString().trimmed();
        const QDate date = ParseDbDate(text);
        if (!date.isValid())
            return text;
        // Most dates are stored as written; only other forms are rewritten.
        const bool canonical = text.size() == 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-');
        return canonical ? text : DbDateText(date);
    }
    default:
        return value.toString().trimmed();
    }
}
