#pragma once

#include "platform/db/GridOrder.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

class Database;

// The rows of one query, fetched at once, for the grids. Columns are the
// query's fields; titles default to the field names (setHeaderData changes
// them). The fetched rows can be sorted by a field ("ClientName ASC",
// "ClientName DESC") and filtered, both without a new query. Sort and filter
// belong to the result: setQuery() shows a new result in query order,
// refresh() runs the same query again and keeps both.
//
// Display texts are trimmed; yes/no fields (declared BOOLEAN) show as a
// check state. Qt::EditRole gives the stored value.
class SqlTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    using RowFilter = std::function<bool(const SqlTableModel &model, int sourceRow)>;

    explicit SqlTableModel(QObject *parent = nullptr);
    ~SqlTableModel() override;

    // Runs the statement with the values bound in order and shows its rows.
    // Throws DbError; the model is then empty and closed.
    void setQuery(Database &db, const QString &sql, const QVariantList &values = {});
    void refresh(); // throws DbError
    void clear();   // no query, no rows
    bool isOpen() const { return m_db != nullptr; }
    QString query() const { return m_sql; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QStringList fieldNames() const { return m_fields; }
    QString fieldName(int column) const;
    int fieldIndex(const QString &name) const; // without regard to case; -1 when absent
    QString fieldType(int column) const;       // declared type, upper case, empty for expressions

    // The stored value of a shown row, by field name or column.
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;
    // The value in a fetched row in query order (for filters).
    QVariant sourceValue(int sourceRow, int column) const;
    int sourceRow(int row) const;
    int sourceRowCount() const { return int(m_rows.size()); }

    // "Field ASC" or "Field DESC" ("Field" alone is ascending); an empty text
    // restores the query's order. Returns false for an unknown field.
    bool setSortText(const QString &text);
    QString sortText() const { return m_sortText; }

    // Shows only the fetched rows the filter accepts.
    void setFilter(RowFilter filter);
    // Shows the rows whose field equals the value (texts without regard to case).
    bool setFilterEquals(const QString &field, const QVariant &value);
    void clearFilter();
    bool isFiltered() const { return bool(m_filter); }

    // Drops a shown row from the fetched rows (after the caller deleted it in
    // the database).
    void removeFetchedRow(int row);

private:
    void load(Database &db, const QString &sql, const QVariantList &values);
    void rebuildOrder();

    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_values;
    QStringList m_fields;
    QStringList m_types;
    QHash<int, QString> m_titles;
    std::vector<std::vector<QVariant>> m_rows; // query order
    std::vector<int> m_order;                  // shown rows: indexes into m_rows
    QString m_sortText;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    RowFilter m_filter;
};
