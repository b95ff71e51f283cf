/*
 * Shows the result of a query as a read-only grid while holding only the key of each row, not the
 * rows. A load reads the column facts and then every key in display order; a row number is a
 * position in that key list. When a view asks for a cell, the page of rows around it is fetched by
 * key and kept in a small cache. Sorting reads the keys anew, and removing rows edits the key
 * list, so both must drop the cached pages. Changes to keys or columns are made between the begin
 * and end calls of the model, on failing paths too.
 */
#include "platform/db/WindowedTableModel.h"

#include "platform/db/Database.h"
#include "platform/db/GridOrder.h"

#include <sqlcipher/sqlite3.h>

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Decides the check state of a yes/no column. NULL is false; numbers are true when not zero, so 2
// and 0.5 both count as true.
bool truthy(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toDouble() != 0.0;
    default:
        break;
    }
    // Text that is no number converts to 0, so "TRUE" and " 1 " are true while "0.0", "yes" and
    // the empty text are false.
    const QString text = value.toString().trimmed();
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (text.toDouble() != 0.0);
}

// The statement as a subquery: without the semicolons that may end it, and
// on its own line so that a trailing comment cannot swallow the ')'.
QString asSubquery(QString sql)
{
    sql = sql.trimmed();
    // Trimming again after each cut lets the loop pass blanks between semicolons: "SELECT 1 ; ;"
    // becomes "SELECT 1 ;" and then "SELECT 1".
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    return QLatin1Char('(') + sql + QLatin1String("\n)");
}

// The column is the table's INTEGER PRIMARY KEY, the row id.
bool isRowId(Database &db, const QString &table, const QString &column)
{
    const char *type = nullptr;
    int primaryKey = 0;
    const QByteArray tableName = table.toUtf8();
    const QByteArray columnName = column.toUtf8();
    // The null database name makes the engine search every attached database. An error, as for a
    // view or an unknown table, counts as "not the row id", which only rules out the sort by table
    // scan.
    if (sqlite3_table_column_metadata(db.handle(), nullptr, tableName.constData(), columnName.constData(), &type,
                                      nullptr, nullptr, &primaryKey, nullptr) != SQLITE_OK)
        return false;
    // The declared type must be exactly INTEGER, in either case: SQLite does not make a column
    // declared INT PRIMARY KEY an alias of the row id.
    return primaryKey && type && qstricmp(type, "INTEGER") == 0;
}

// List positions start at 0 and parameters at 1, so value 0 goes to parameter 1. The parameters
// after the last value are left alone; fetchPage puts its page keys there.
void bindAll(Statement &statement, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
}

} // namespace

WindowedTableModel::WindowedTableModel(QObject *parent) : QAbstractTableModel(parent) {}

WindowedTableModel::~WindowedTableModel() = default;

// Takes effect with the next load, which looks the field up in the result and fails when it is
// absent. The rows shown now keep their key column.
void WindowedTableModel::setKeyField(const QString &field)
{
    m_keyField = field;
}

void WindowedTableModel::setQuery(Database &db, const QString &sql, const QVariantList &values)
{
    // The sort belongs to one result: a new query shows its own order.
    m_sortText.clear();
    m_sortField.clear();
    m_sortDescending = false;
    load(db, sql, values);
}

// Reads the same query again and keeps the sort. The arguments refer to the very members that load
// assigns, so load must not clear m_sql or m_values before it has used them. After a failed load
// m_db is null and this does nothing until setQuery succeeds.
void WindowedTableModel::refresh()
{
    if (m_db)
        load(*m_db, m_sql, m_values);
}

// Empties the result and its sort, but keeps the key field and the chosen columns for the next
// query.
void WindowedTableModel::clear()
{
    beginResetModel();
    m_db = nullptr;
    m_sql.clear();
    m_values.clear();
    m_parameters = 0;
    m_fields.clear();
    m_types.clear();
    m_origins.clear();
    m_table.clear();
    m_keyIndex = -1;
    m_keys = {};
    m_sortText.clear();
    m_sortField.clear();
    m_sortDescending = false;
    dropCache();
    // With no fields left this leaves no shown columns, so it has to follow the clearing of
    // m_fields.
    resolveColumns();
    endResetModel();
}

// Loads a result in an order that matters: column facts first, then the key column, then the keys,
// which need both. On any failure the model ends up empty, the reset is closed and the error goes
// on to the caller.
void WindowedTableModel::load(Database &db, const QString &sql, const QVariantList &values)
{
    beginResetModel();
    // While m_db is null rowValues returns nothing, so no page can be read with half-replaced
    // columns.
    m_db = nullptr;
    dropCache();
    try {
        Statement statement = db.prepare(sql);
        m_sql = sql;
        m_values = values;
        // The count is kept because the page statement numbers its own parameters after those of
        // the query.
        m_parameters = statement.parameterCount();
        m_fields.clear();
        m_types.clear();
        m_origins.clear();
        for (int i = 0; i < statement.columnCount(); ++i) {
            m_fields << statement.columnName(i);
            m_types << statement.columnDeclaredType(i);
            const QString table = statement.columnTableName(i);
            // Stored as "table.column", or empty for an expression; sortsOnTable takes it apart
            // again.
            m_origins << (table.isEmpty() ? QString() : table + QLatin1Char('.') + statement.columnOriginName(i));
        }
        m_keyIndex = fieldIndex(m_keyField);
        if (m_keyIndex < 0)
            throw DbError(1, QStringLiteral("查询结果没有关键字段 %1").arg(m_keyField));
        const QString keyTable = statement.columnTableName(m_keyIndex);
        const QString keyColumn = statement.columnOriginName(m_keyIndex);
        // A non-empty m_table means that the key is the row id of that table, which is what allows
        // a sort by walking the table.
        m_table = !keyTable.isEmpty() && isRowId(db, keyTable, keyColumn) ? keyTable : QString();
        // Matters for refresh: when the field sorted by is no longer in the result, the rows fall
        // back to the query's own order. The direction may stay, as it is read only together with
        // a sort field.
        if (!m_sortField.isEmpty() && !hasField(m_sortField)) {
            m_sortText.clear();
            m_sortField.clear();
        }
        // Has to be set before readKeys, which prepares its statements through m_db.
        m_db = &db;
        readKeys();
    } catch (...) {
        // Fields and keys go together, so that no row is left without columns to describe it. The
        // reset must be closed before the error is passed on, or attached views would stay in the
        // middle of it.
        m_db = nullptr;
        m_fields.clear();
        m_types.clear();
        m_origins.clear();
        m_table.clear();
        m_keys = {};
        dropCache();
        resolveColumns();
        endResetModel();
        throw;
    }
    resolveColumns();
    endResetModel();
}

QString WindowedTableModel::subquery() const
{
    return asSubquery(m_sql);
}

// A sort field read straight from the key's table: the sort can walk the
// table by row id instead of taking the statement's own way to its rows.
bool WindowedTableModel::sortsOnTable(int field) const
{
    // The scan writes the result's field names into a statement on the table itself, so both the
    // sort field and the key must carry their real column names. With "SELECT id, name AS title"
    // the field title has the origin name, and the engine sorts instead. An expression has an
    // empty origin and fails the table comparison.
    if (m_table.isEmpty())
        return false;
    const QString origin = m_origins.at(field);
    const QString table = origin.section(QLatin1Char('.'), 0, 0);
    const QString column = origin.section(QLatin1Char('.'), 1);
    return table.compare(m_table, Qt::CaseInsensitive) == 0 &&
           column.compare(m_fields.at(field), Qt::CaseInsensitive) == 0 &&
           m_origins.at(m_keyIndex)
                   .section(QLatin1Char('.'), 1)
                   .compare(m_fields.at(m_keyIndex), Qt::CaseInsensitive) == 0;
}

// Fills m_keys in display order: the query's own order without a sort, otherwise by the sort value
// with equal values in ascending key order. The new keys are collected in a local list and moved
// in at the end, so an error leaves the old keys and pages in place; setSortText relies on this.
void WindowedTableModel::readKeys()
{
    // Only the result's own column names (and the table the engine names as
    // their origin) are written into the statements.
    const QString key = Database::quoteIdentifier(m_fields.at(m_keyIndex));
    const QString keysSql = QLatin1String("SELECT ") + key + QLatin1String(" FROM ") + subquery();
    const int field = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
    std::vector<qint64> keys;
    if (field >= 0 && !sortsOnTable(field)) {
        // A computed field: the engine sorts the statement's rows.
        Statement statement = m_db->prepare(
            keysSql + QLatin1String(" ORDER BY GridOrder(") + Database::quoteIdentifier(m_fields.at(field)) +
            (m_sortDescending ? QLatin1String(") DESC, ") : QLatin1String("), ")) + key);
        bindAll(statement, m_values);
        while (statement.step())
            keys.push_back(statement.integer(0));
    } else {
        // Without a sort these keys are already in final order; with a sort on the table they only
        // say which rows belong to the result.
        Statement statement = m_db->prepare(keysSql);
        bindAll(statement, m_values);
        // The engine's own calls: this loop runs once per row of the result.
        sqlite3_stmt *handle = statement.handle();
        int rc;
        while ((rc = sqlite3_step(handle)) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(handle, 0));
        // The direct calls do not throw as Statement::step does, so an end other than SQLITE_DONE
        // must be turned into an error here, or a broken read would pass for a short result.
        if (rc != SQLITE_DONE)
            throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(m_db->handle())));
        if (field >= 0)
            sortByTableScan(keys, field);
    }
    // The list lives as long as the result, so the spare room left by growing it is given back.
    keys.shrink_to_fit();
    m_keys = std::move(keys);
    // Pages are found by row number, and the same number may now stand for another key.
    dropCache();
}

// The sort of a field of the key's table. The statement's plan suits its own
// order: an index that picks rows by a condition costs one random page read
// per row, where a sort needs every row anyway. So the table is read in
// row-id order, page after page, for the sort value of each key of the
// result, and the pairs are sorted here in the grids' order (as
// ORDER BY GridOrder(field), key would).
void WindowedTableModel::sortByTableScan(std::vector<qint64> &keys, int field) const
{
    if (keys.empty())
        return;
    // A sorted copy of the keys lets the scan match them against the table in one pass, since both
    // sides then rise together.
    std::vector<qint64> members = keys;
    std::sort(members.begin(), members.end());
    struct Entry {
        qint64 key;
        double number;
        // An offset and not a pointer, because the arena may move in memory each time it grows.
        quint32 offset; // of the collation key in the arena
        quint32 length;
        int kind; // 0 NULL, 1 number, 2 text or blob: the engine's order of kinds
    };
    std::vector<Entry> entries;
    entries.reserve(members.size());
    QByteArray arena;
    const QString keyName = Database::quoteIdentifier(m_fields.at(m_keyIndex));
    Statement statement = m_db->prepare(QLatin1String("SELECT ") + keyName + QLatin1String(", ") +
                                        Database::quoteIdentifier(m_fields.at(field)) + QLatin1String(" FROM ") +
                                        Database::quoteIdentifier(m_table) + QLatin1String(" WHERE ") + keyName +
                                        QLatin1String(" BETWEEN ? AND ? ORDER BY ") + keyName);
    // The smallest and largest key bound the scan, so the table's rows outside that range are not
    // read.
    statement.bind(1, members.front());
    statement.bind(2, members.back());
    sqlite3_stmt *handle = statement.handle();
    size_t next = 0;
    while (next < members.size() && statement.step()) {
        const qint64 id = sqlite3_column_int64(handle, 0);
        // With members 3, 5, 9 and table rows 3, 4, 5, 9, row 4 finds member 5 waiting and is
        // skipped, then row 5 matches. A member smaller than the current id has no row in the
        // table and is passed over.
        while (next < members.size() && members[next] < id)
            ++next;
        if (next == members.size() || members[next] != id)
            continue;
        // Starts as kind 0, so a NULL needs nothing more.
        Entry entry{id, 0.0, 0, 0, 0};
        switch (sqlite3_column_type(handle, 1)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            entry.kind = 1;
            entry.number = sqlite3_column_double(handle, 1);
            break;
        case SQLITE_TEXT: {
            const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(handle, 1));
            // The size comes in bytes and a UTF-16 unit takes two. It is asked for after the text,
            // so that it describes the converted form.
            const int units = sqlite3_column_bytes16(handle, 1) / 2;
            const QByteArray sortKey = GridSortKey(QStringView(text, qsizetype(units)));
            entry.kind = 2;
            // The sort keys lie end to end: keys of 5 and 3 bytes get the offsets 0 and 5.
            entry.offset = quint32(arena.size());
            entry.length = quint32(sortKey.size());
            arena += sortKey;
            break;
        }
        default: { // a blob orders by its bytes, after the texts' keys as the engine has it
            entry.kind = 2;
            entry.offset = quint32(arena.size());
            entry.length = quint32(sqlite3_column_bytes(handle, 1));
            arena.append(static_cast<const char *>(sqlite3_column_blob(handle, 1)), qsizetype(entry.length));
            break;
        }
        }
        entries.push_back(entry);
        ++next;
    }
    // Taken only now that the arena has stopped growing; an earlier pointer could be stale.
    const char *bytes = arena.constData();
    const bool descending = m_sortDescending;
    // Gives a negative, zero or positive result. Different kinds are decided by kind alone, so a
    // NULL comes before a number and a number before a text.
    auto compareValues = [bytes](const Entry &a, const Entry &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind ? -1 : 1;
        if (a.kind == 1)
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        if (a.kind == 0)
            return 0;
        // Compares the common length first; when that is equal the shorter one comes first, as
        // "ab" before "abc".
        const int c = std::memcmp(bytes + a.offset, bytes + b.offset, std::min(a.length, b.length));
        return c != 0 ? c : (a.length < b.length ? -1 : (a.length > b.length ? 1 : 0));
    };
    // Descending turns round the values only. Since std::sort does not keep the order of equal
    // entries, the key decides: keys 7 and 4 with the same value come out as 4, 7 in both
    // directions.
    std::sort(entries.begin(), entries.end(), [&compareValues, descending](const Entry &a, const Entry &b) {
        const int c = compareValues(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.key < b.key; // equal values in key order, both ways
    });
    keys.clear();
    keys.reserve(entries.size());
    for (const Entry &entry : entries)
        keys.push_back(entry.key);
}

// Must run whenever the keys or the query change. The page statement goes too, because its text
// holds the query, the key name and the parameter numbers. m_lastPage is an index into m_cache and
// may not outlive its pages.
void WindowedTableModel::dropCache()
{
    m_cache.clear();
    m_pageStatement.reset();
    m_lastPage = -1;
}

// Rebuilds m_shown and m_shownFields side by side: entry i of the second is the field behind
// column i. With the fields id, name, qty and the chosen columns qty, foo, name, the field indexes
// are 2 and 1. Callers run it inside a model reset, after m_fields has its new content.
void WindowedTableModel::resolveColumns()
{
    m_shown.clear();
    m_shownFields.clear();
    if (!m_chosen) {
        for (int i = 0; i < m_fields.size(); ++i) {
            GridColumn column;
            column.field = m_fields.at(i);
            column.title = m_fields.at(i);
            m_shown << column;
            m_shownFields.push_back(i);
        }
        return;
    }
    // Works on a copy, so a title filled in from the field name is not stored in the choice. A
    // column absent from this result is skipped here but stays chosen for later results.
    for (GridColumn column : *m_chosen) {
        const int index = fieldIndex(column.field);
        if (index < 0)
            continue;
        if (column.title.isEmpty())
            column.title = m_fields.at(index);
        m_shown << column;
        m_shownFields.push_back(index);
    }
}

// Ignores case and returns the first match, so of two fields with the same name the later one
// cannot be reached by name.
int WindowedTableModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString WindowedTableModel::fieldType(const QString &name) const
{
    const int index = fieldIndex(name);
    return index >= 0 ? m_types.at(index) : QString();
}

void WindowedTableModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    m_chosen = columns;
    resolveColumns();
    endResetModel();
}

void WindowedTableModel::showAllFields()
{
    beginResetModel();
    m_chosen.reset();
    resolveColumns();
    endResetModel();
}

GridColumn WindowedTableModel::column(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown.at(column) : GridColumn();
}

// Returns the name as the result spells it, which may differ in case from the chosen column's
// field.
QString WindowedTableModel::fieldName(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_fields.at(m_shownFields[size_t(column)]) : QString();
}

// Searches the shown columns only: a field of the result that is not shown gives -1, though
// value() can still read it.
int WindowedTableModel::columnOfField(const QString &name) const
{
    for (int i = 0; i < m_shown.size(); ++i)
        if (m_shown.at(i).field.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Without chosen columns the new title lasts only until the columns are next resolved.
void WindowedTableModel::setTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_shown.size())
        return;
    m_shown[column].title = title;
    // A chosen column keeps its title for the results to come.
    if (m_chosen)
        for (GridColumn &chosen : *m_chosen)
            if (chosen.field.compare(m_shown.at(column).field, Qt::CaseInsensitive) == 0)
                chosen.title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

QString WindowedTableModel::title(int column) const
{
    return column >= 0 && column < m_shown.size() ? m_shown.at(column).title : QString();
}

int WindowedTableModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent must report none.
    return parent.isValid() ? 0 : int(m_keys.size());
}

int WindowedTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant WindowedTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const int field = m_shownFields[size_t(index.column())];
    // The declared type is delivered in upper case, so a plain comparison is enough.
    const bool yesNo = m_types.at(field) == QLatin1String("BOOLEAN");
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::CheckStateRole: {
        // May read a page from the database. A row that cannot be read gives null, which then
        // shows as empty text or an unchecked box.
        const std::vector<QVariant> *row = rowValues(index.row());
        const QVariant stored = row ? row->at(size_t(field)) : QVariant();
        if (role == Qt::EditRole)
            return stored;
        if (role == Qt::CheckStateRole)
            return yesNo ? QVariant(truthy(stored) ? Qt::Checked : Qt::Unchecked) : QVariant();
        // A yes/no column shows its check box alone, without a 0 or 1 beside it.
        if (yesNo)
            return {};
        // Only the display text is trimmed; the edit role above returns the value as stored.
        return stored.isNull() ? QString() : stored.toString().trimmed();
    }
    case Qt::TextAlignmentRole: {
        // An alignment set on the column wins over the centring of yes/no columns.
        const Qt::Alignment alignment = m_shown.at(index.column()).alignment;
        if (alignment)
            return QVariant::fromValue(alignment);
        return yesNo ? QVariant(Qt::AlignCenter) : QVariant();
    }
    default:
        return {};
    }
}

QVariant WindowedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to the base class, which numbers them.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return m_shown.at(section).title;
    if (role == Qt::TextAlignmentRole && m_shown.at(section).alignment)
        return QVariant::fromValue(m_shown.at(section).alignment);
    return {};
}

bool WindowedTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    setTitle(section, value.toString());
    return true;
}

void WindowedTableModel::sort(int column, Qt::SortOrder order)
{
    // A column of -1, which Qt uses for "no sort column", leaves the present order as it is.
    if (column < 0 || column >= columnCount())
        return;
    try {
        setSortText(fieldName(column) + (order == Qt::AscendingOrder ? QLatin1String(" ASC") : QLatin1String(" DESC")));
    } catch (const DbError &e) {
        // Called by the view's header, where nothing could take the error:
        // the rows stay in their order.
        qWarning("sort failed: %s", qPrintable(e.message()));
    }
}

// Reads any field of the result, shown or not, through the same page cache as data().
QVariant WindowedTableModel::value(int row, const QString &field) const
{
    const int index = fieldIndex(field);
    if (index < 0 || row < 0 || row >= rowCount())
        return {};
    const std::vector<QVariant> *values = rowValues(row);
    return values ? values->at(size_t(index)) : QVariant();
}

qint64 WindowedTableModel::key(int row) const
{
    return row >= 0 && row < rowCount() ? m_keys[size_t(row)] : -1;
}

// A walk from the first row, because m_keys is in display order and cannot be searched by halves;
// the cost grows with the result.
int WindowedTableModel::rowOfKey(qint64 key) const
{
    const auto found = std::find(m_keys.begin(), m_keys.end(), key);
    return found == m_keys.end() ? -1 : int(found - m_keys.begin());
}

// Both ends are included and clamped to the result: with 10 rows, 8 to 20 gives rows 8 and 9. An
// empty result makes last -1 and gives an empty list.
std::vector<qint64> WindowedTableModel::keys(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first > last)
        return {};
    return std::vector<qint64>(m_keys.begin() + first, m_keys.begin() + last + 1);
}

// Accepts a field name, optionally followed by ASC or DESC in either case; an empty text returns
// to the query's own order. An unknown field or another word returns false before anything has
// changed. A database error is thrown with the former sort restored.
bool WindowedTableModel::setSortText(const QString &text)
{
    const QStringList parts = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString field;
    bool descending = false;
    if (!parts.isEmpty()) {
        const int index = fieldIndex(parts.at(0));
        if (index < 0 || parts.size() > 2)
            return false;
        field = m_fields.at(index);
        if (parts.size() == 2) {
            if (parts.at(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (parts.at(1).compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                return false;
        }
    }
    // A reset, not a layout change: a layout change makes the selection
    // model keep one persistent index per selected row, which a selection of
    // a million rows cannot afford. The selection does not survive a sort.
    beginResetModel();
    // readKeys takes the sort from the members, so they must be set before it runs; the old ones
    // are kept for the case that it throws.
    const QString oldText = m_sortText;
    const QString oldField = m_sortField;
    const bool oldDescending = m_sortDescending;
    m_sortText = parts.isEmpty() ? QString() : text.simplified();
    m_sortField = field;
    m_sortDescending = descending;
    try {
        if (m_db)
            readKeys();
    } catch (...) {
        // The keys need no restoring, since readKeys replaces them only after its last read has
        // succeeded.
        m_sortText = oldText;
        m_sortField = oldField;
        m_sortDescending = oldDescending;
        endResetModel();
        throw;
    }
    endResetModel();
    return true;
}

// Takes rows out of the model only; the database is not touched. Keys that are not in the result
// are ignored.
void WindowedTableModel::removeKeys(std::vector<qint64> keys)
{
    if (keys.empty() || m_keys.empty())
        return;
    // Sorted for the binary search below, which is made for each row looked at.
    std::sort(keys.begin(), keys.end());
    auto removed = [&keys](qint64 key) { return std::binary_search(keys.begin(), keys.end(), key); };
    // A few runs of rows go as row removals (the view keeps its place and
    // the rest of the selection); many scattered rows as one reset.
    constexpr int kMaxRuns = 8;
    std::vector<std::pair<int, int>> runs;
    for (int row = 0; row < int(m_keys.size()); ++row) {
        if (!removed(m_keys[size_t(row)]))
            continue;
        // Runs hold their first and last row, both included: the rows 2, 3, 4 and 9 give (2, 4)
        // and (9, 9).
        if (!runs.empty() && runs.back().second == row - 1)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
        // One run too many already settles that a reset is needed, so the rest of the rows need no
        // look.
        if (int(runs.size()) > kMaxRuns)
            break;
    }
    if (runs.empty())
        return;
    if (int(runs.size()) <= kMaxRuns) {
        // From the last run to the first, so that a removal does not shift the rows of the runs
        // still to come.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            beginRemoveRows(QModelIndex(), run->first, run->second);
            m_keys.erase(m_keys.begin() + run->first, m_keys.begin() + run->second + 1);
            // Has to happen for each run: the rows behind it have moved up, and a view may have
            // filled the cache again after the previous removal.
            dropCache();
            endRemoveRows();
        }
        return;
    }
    beginResetModel();
    m_keys.erase(std::remove_if(m_keys.begin(), m_keys.end(), removed), m_keys.end());
    dropCache();
    endResetModel();
}

// Returns the values of one row in field order, or null when there are none. The pointer leads
// into the cache, so it must not be kept across another row's read or a dropCache.
const std::vector<QVariant> *WindowedTableModel::rowValues(int row) const
{
    if (!m_db || row < 0 || row >= rowCount())
        return nullptr;
    // Rounds down to the start of the page: if a page had 100 rows, row 257 would belong to the
    // page starting at 200.
    const int first = row - row % PageRows;
    const Page *page = nullptr;
    // Neighbouring cells mostly ask for the same page. No new use mark is needed here, as a page
    // gets the highest mark when it becomes the last one.
    if (m_lastPage >= 0 && m_cache[size_t(m_lastPage)].first == first) {
        page = &m_cache[size_t(m_lastPage)];
    } else {
        for (size_t i = 0; i < m_cache.size(); ++i)
            if (m_cache[i].first == first) {
                m_lastPage = int(i);
                page = &m_cache[i];
                m_cache[i].used = ++m_useCounter;
                break;
            }
        if (!page) {
            try {
                page = &fetchPage(first);
            } catch (const DbError &e) {
                // Painting cannot take an error; the rows show empty.
                qWarning("reading grid rows failed: %s", qPrintable(e.message()));
                return nullptr;
            }
        }
    }
    const auto &rows = page->rows;
    const size_t offset = size_t(row - first);
    // A row left empty by fetchPage is one whose key the query no longer returned.
    return offset < rows.size() && !rows[offset].empty() ? &rows[offset] : nullptr;
}

// Reads one page by its keys and puts it in the cache. The page is built aside, so an error while
// reading leaves the cache as it was.
const WindowedTableModel::Page &WindowedTableModel::fetchPage(int first) const
{
    if (!m_pageStatement) {
        const QString key = Database::quoteIdentifier(m_fields.at(m_keyIndex));
        QStringList parameters;
        // With 2 parameters in the query, the page keys are numbered ?3, ?4 and so on, clear of
        // the query's own.
        for (int i = 1; i <= PageRows; ++i)
            parameters << QLatin1Char('?') + QString::number(m_parameters + i);
        m_pageStatement = std::make_unique<Statement>(
            m_db->prepare(QLatin1String("SELECT * FROM ") + subquery() + QLatin1String(" WHERE ") + key +
                          QLatin1String(" IN (") + parameters.join(QLatin1Char(',')) + QLatin1Char(')')));
    }
    Statement &statement = *m_pageStatement;
    statement.reset();
    // The last page may have fewer keys than parameters. Cleared ones are NULL and match nothing,
    // where old ones would fetch rows of an earlier page.
    statement.clearBindings();
    bindAll(statement, m_values);
    const int count = std::min(PageRows, rowCount() - first);
    // The engine may return the rows in any order, so each is put in its place by its key.
    std::unordered_map<qint64, int> positions;
    positions.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qint64 key = m_keys[size_t(first + i)];
        statement.bind(m_parameters + i + 1, key);
        positions.emplace(key, i);
    }
    Page page;
    page.first = first;
    page.rows.resize(size_t(count));
    const int columns = int(m_fields.size());
    while (statement.step()) {
        const auto slot = positions.find(statement.integer(m_keyIndex));
        if (slot == positions.end())
            continue;
        std::vector<QVariant> &values = page.rows[size_t(slot->second)];
        values.reserve(size_t(columns));
        for (int column = 0; column < columns; ++column)
            values.push_back(statement.value(column));
    }
    // Ends the read, so that the kept statement does not hold a read transaction open until the
    // next page.
    statement.reset();
    page.used = ++m_useCounter;
    if (int(m_cache.size()) < CachePages) {
        m_cache.push_back(std::move(page));
        m_lastPage = int(m_cache.size()) - 1;
    } else {
        // In a full cache the page with the lowest use mark, the one longest unused, gives up its
        // place.
        const auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
                                             [](const Page &a, const Page &b) { return a.used < b.used; });
        *oldest = std::move(page);
        m_lastPage = int(oldest - m_cache.begin());
    }
    return m_cache[size_t(m_lastPage)];
}
