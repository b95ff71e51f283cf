#include "platform/db/SqlTableModel.h"

#include "platform/db/Database.h"


#include <algorithm>

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool truthy(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (isNumber(value))
        return value.toDouble() != 0.0;
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (text.toDouble() != 0.0);
}

} // namespace

SqlTableModel::SqlTableModel(QObject *parent) : QAbstractTableModel(parent) {}

SqlTableModel::~SqlTableModel() = default;

void SqlTableModel::load(Database &db, const QString &sql, const QVariantList &values)
{
    beginResetModel();
    m_db = nullptr;
    m_sql = sql;
    m_values = values;
    m_rows.clear();
    m_order.clear();
    const QStringList oldFields = m_fields;
    m_fields.clear();
    m_types.clear();
    try {
        Statement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        const int columns = statement.columnCount();
        for (int i = 0; i < columns; ++i) {
            m_fields << statement.columnName(i);
            m_types << statement.columnDeclaredType(i);
        }
        while (statement.step()) {
            std::vector<QVariant> row;
            row.reserve(size_t(columns));
            for (int i = 0; i < columns; ++i)
                row.push_back(statement.value(i));
            m_rows.push_back(std::move(row));
        }
    } catch (...) {
        m_rows.clear();
        m_fields.clear();
        m_types.clear();
        m_titles.clear();
        endResetModel();
        throw;
    }
    if (oldFields != m_fields)
        m_titles.clear();
    m_db = &db;
    rebuildOrder();
    endResetModel();
}

void SqlTableModel::setQuery(Database &db, const QString &sql, const QVariantList &values)
{
    // Sort and filter belong to one result: a new query shows its own order.
    m_sortText.clear();
    m_sortColumn = -1;
    m_sortDescending = false;
    m_filter = nullptr;
    load(db, sql, values);
}

void SqlTableModel::refresh()
{
    if (m_db)
        load(*m_db, m_sql, m_values);
}

void SqlTableModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_sql.clear();
    m_values.clear();
    m_fields.clear();
    m_types.clear();
    m_titles.clear();
    m_rows.clear();
    m_order.clear();
    m_sortText.clear();
    m_sortColumn = -1;
    m_filter = nullptr;
    endResetModel();
}

int SqlTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int SqlTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant SqlTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const QVariant &stored = m_rows[size_t(m_order[size_t(index.row())])][size_t(index.column())];
    const bool yesNo = m_types.at(index.column()) == QLatin1String("BOOLEAN");
    switch (role) {
    case Qt::DisplayRole:
        if (yesNo)
            return {};
        return stored.isNull() ? QString() : stored.toString().trimmed();
    case Qt::EditRole:
        return stored;
    case Qt::CheckStateRole:
        if (yesNo)
            return truthy(stored) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return yesNo ? QVariant(Qt::AlignCenter) : QVariant();
    default:
        return {};
    }
}

QVariant SqlTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_titles.value(section, m_fields.at(section));
    return {};
}

bool SqlTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

void SqlTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    setSortText(m_fields.at(column) + (order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC")));
}

QString SqlTableModel::fieldName(int column) const
{
    return column >= 0 && column < m_fields.size() ? m_fields.at(column) : QString();
}

int SqlTableModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString SqlTableModel::fieldType(int column) const
{
    return column >= 0 && column < m_types.size() ? m_types.at(column) : QString();
}

QVariant SqlTableModel::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

QVariant SqlTableModel::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return m_rows[size_t(m_order[size_t(row)])][size_t(column)];
}

QVariant SqlTableModel::sourceValue(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= sourceRowCount() || column < 0 || column >= columnCount())
        return {};
    return m_rows[size_t(sourceRow)][size_t(column)];
}

int SqlTableModel::sourceRow(int row) const
{
    return row >= 0 && row < rowCount() ? m_order[size_t(row)] : -1;
}

bool SqlTableModel::setSortText(const QString &text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int column = -1;
    bool descending = false;
    if (!parts.isEmpty()) {
        column = fieldIndex(parts.at(0));
        if (column < 0 || parts.size() > 2)
            return false;
        if (parts.size() == 2) {
            if (parts.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (parts.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                return false;
        }
    }
    emit layoutAboutToBeChanged();
    m_sortText = parts.isEmpty() ? QString() : text.simplified();
    m_sortColumn = column;
    m_sortDescending = descending;
    rebuildOrder();
    emit layoutChanged();
    return true;
}

void SqlTableModel::setFilter(RowFilter filter)
{
    beginResetModel();
    m_filter = std::move(filter);
    rebuildOrder();
    endResetModel();
}

bool SqlTableModel::setFilterEquals(const QString &field, const QVariant &value)
{
    const int column = fieldIndex(field);
    if (column < 0)
        return false;
    setFilter([column, value](const SqlTableModel &model, int row) {
        const QVariant stored = model.sourceValue(row, column);
        if (stored.isNull() || value.isNull())
            return stored.isNull() && value.isNull();
        if (isNumber(stored) && isNumber(value))
            return stored.toDouble() == value.toDouble();
        return stored.toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
    });
    return true;
}

void SqlTableModel::clearFilter()
{
    setFilter(nullptr);
}

void SqlTableModel::removeFetchedRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const int source = m_order[size_t(row)];
    m_rows.erase(m_rows.begin() + source);
    m_order.erase(m_order.begin() + row);
    for (int &index : m_order)
        if (index > source)
            --index;
    endRemoveRows();
}

void SqlTableModel::rebuildOrder()
{
    m_order.clear();
    m_order.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_filter || m_filter(*this, i))
            m_order.push_back(i);
    if (m_sortColumn >= 0) {
        const size_t column = size_t(m_sortColumn);
        const bool descending = m_sortDescending;
        std::stable_sort(m_order.begin(), m_order.end(), [this, column, descending](int a, int b) {
            const int c = CompareDbValues(m_rows[size_t(a)][column], m_rows[size_t(b)][column]);
            return descending ? c > 0 : c < 0;
        });
    }
}
