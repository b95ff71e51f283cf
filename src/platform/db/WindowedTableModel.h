#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class Database;
class Statement;

// One shown column of a grid: a field of the result, its title, its width in
// pixels (0: the view's default) and the alignment of its cells and title
// (empty: texts left, yes/no fields centred).
struct GridColumn {
    QString field;
    QString title; // empty: the field name
    int width = 0;
    Qt::Alignment alignment = {};
};

// The rows of one query for the grids, at any size (a million contacts, a
// mailbox that holds every page ever sent).
//
// The query is a SELECT on one table whose result includes a key column
// ("ID" unless setKeyField says otherwise). The model keeps only the keys of
// the result, in query order or sort order, in one vector; the values of the
// rows being shown are read by key in pages of PageRows rows into a cache of
// at most CachePages pages. rowCount() is exact.
//
// Sorting runs on the whole result in the engine ("Field ASC" / "Field DESC",
// rows of equal value in key order), in the grids' order of GridOrder.h. The
// sort belongs to the result: setQuery() shows a new result in query order,
// refresh() runs the same query again and keeps it.
//
// Shown columns are chosen from the result's fields (setColumns); the choice
// stays across queries and applies to each new result as far as it has the
// fields. Without a choice every field is shown with its name as title.
//
// Display texts are trimmed; yes/no fields (declared BOOLEAN) show as a check
// state. Qt::EditRole gives the stored value.
//
// Values reach the statement only as bound parameters; field names written
// into the model's own statements are only the result's own column names.
class WindowedTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int PageRows = 32;
    static constexpr int CachePages = 48;

    explicit WindowedTableModel(QObject *parent = nullptr);
    ~WindowedTableModel() override;

    // The key column of the queries to come (default "ID"); its values are
    // whole numbers, unique within a result.
    void setKeyField(const QString &field);
    QString keyField() const { return m_keyField; }

    // Runs the statement with the values bound in order (positional '?') and
    // shows its rows in query order. Throws DbError (also when the result has
    // no key column); the model is then empty and closed.
    void setQuery(Database &db, const QString &sql, const QVariantList &values = {});
    void refresh(); // the same query again, keeping the sort; throws DbError
    void clear();   // no query, no rows; the column choice stays
    bool isOpen() const { return m_db != nullptr; }
    QString query() const { return m_sql; }

    // The result's fields, in the statement's order.
    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const; // without regard to case; -1 when absent
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QString fieldType(const QString &name) const; // declared type, upper case; empty for expressions

    // The shown columns, in order. Columns naming a field the result lacks
    // are not shown (and come back with a result that has the field).
    void setColumns(const QList<GridColumn> &columns);
    void showAllFields();                                 // back to every field, titled by its name
    QList<GridColumn> columns() const { return m_shown; } // those shown now
    GridColumn column(int column) const;
    QString fieldName(int column) const;          // of a shown column
    int columnOfField(const QString &name) const; // the shown column of a field; -1 when not shown
    // A shown column's title (the window adds and removes its sort marks).
    void setTitle(int column, const QString &title);
    QString title(int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override; // a shown column

    // The stored value of a row by any field of the result (shown or not);
    // null for an unknown field or row.
    QVariant value(int row, const QString &field) const;
    qint64 key(int row) const; // -1 for a row out of range
    // The row of a key, -1 when absent (a walk over the keys: for one row at
    // a time, not per row of the result).
    int rowOfKey(qint64 key) const;
    // The keys of rows first..last, in row order.
    std::vector<qint64> keys(int first, int last) const;
    const std::vector<qint64> &allKeys() const { return m_keys; }

    // "Field ASC" or "Field DESC" ("Field" alone is ascending) for any field
    // of the result; an empty text restores the query's order. Returns false
    // (and changes nothing) for an unknown field or direction. Throws
    // DbError when the engine fails.
    bool setSortText(const QString &text);
    QString sortText() const { return m_sortText; }
    QString sortField() const { return m_sortField; } // empty in query order
    bool sortDescending() const { return m_sortDescending; }

    // Drops the rows of these keys (after the caller deleted them in the
    // database). One pass over the keys, whatever their number.
    void removeKeys(std::vector<qint64> keys);

private:
    struct Page {
        int first = 0; // the page's first row
        std::vector<std::vector<QVariant>> rows;
        quint64 used = 0;
    };

    void load(Database &db, const QString &sql, const QVariantList &values);
    void readKeys();
    void resolveColumns();
    void dropCache();
    const std::vector<QVariant> *rowValues(int row) const;
    const Page &fetchPage(int first) const;
    QString subquery() const;
    bool sortsOnTable(int field) const;
    void sortByTableScan(std::vector<qint64> &keys, int field) const;

    QString m_keyField = QStringLiteral("ID");
    Database *m_db = nullptr;
    QString m_sql;
    QVariantList m_values;
    int m_parameters = 0; // of the statement, so page keys bind after them
    QStringList m_fields;
    QStringList m_types;
    QStringList m_origins; // "table.column" a field comes from; empty for an expression
    QString m_table;       // the table whose row id the key is; empty when it is not
    int m_keyIndex = -1;
    std::vector<qint64> m_keys;

    std::optional<QList<GridColumn>> m_chosen; // none: every field
    QList<GridColumn> m_shown;
    std::vector<int> m_shownFields; // field index of each shown column

    QString m_sortText;
    QString m_sortField;
    bool m_sortDescending = false;

    mutable std::vector<Page> m_cache;
    mutable std::unique_ptr<Statement> m_pageStatement;
    mutable quint64 m_useCounter = 0;
    mutable int m_lastPage = -1; // index into m_cache of the page read last
};
