#include "platform/sheets/SheetModule.h"

#include "platform/sheets/SheetTable.h"

#include <QStringEncoder>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// The sources handed to attach(), by number, until they are detached. The
// table's constructor finds its file here (again after a schema reload).
struct Source {
    QString path;
    QString sheet;
    bool header = false;
    QStringList columns;
    std::shared_ptr<std::atomic<double>> progress; // written by the table's cursors
};

std::mutex registryMutex;
std::map<int, Source> registry;
int nextId = 0;

int addSource(const Source &source)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry[++nextId] = source;
    return nextId;
}

bool findSource(int id, Source *source)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = registry.find(id);
    if (found == registry.end())
        return false;
    *source = found->second;
    return true;
}

void setColumns(int id, const QStringList &columns)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    const auto found = registry.find(id);
    if (found != registry.end())
        found->second.columns = columns;
}

void removeSource(int id)
{
    std::lock_guard<std::mutex> lock(registryMutex);
    registry.erase(id);
}

struct SheetVTab : sqlite3_vtab {
    SheetVTab() : sqlite3_vtab{} {}
    std::shared_ptr<const SheetTable> table;
    std::shared_ptr<std::atomic<double>> progress;
    int id = 0;
};

struct SheetCursor : sqlite3_vtab_cursor {
    SheetCursor() : sqlite3_vtab_cursor{} {}
    std::unique_ptr<SheetTableCursor> rows;
    SheetRow row;
    sqlite3_int64 rowid = 0;
    bool eof = true;
    QByteArray utf8;
    QStringEncoder encoder{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

void setError(sqlite3_vtab *vtab, const QString &text)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", text.toUtf8().constData());
}

int construct(sqlite3 *db, int argc, const char *const *argv, sqlite3_vtab **result, char **message, int *idOut)
{
    auto fail = [message](const QString &text) {
        *message = sqlite3_mprintf("%s", text.toUtf8().constData());
        return SQLITE_ERROR;
    };
    if (argc != 4)
        return fail(QStringLiteral("a sheet table takes one argument: the number of its attached source"));
    if (std::strcmp(argv[1], "temp") != 0)
        return fail(QStringLiteral("a sheet table lives in the temp schema only"));
    char *end = nullptr;
    const long id = std::strtol(argv[3], &end, 10);
    Source source;
    if (end == argv[3] || *end != '\0' || id <= 0 || id > INT32_MAX || !findSource(int(id), &source))
        return fail(QStringLiteral("no attached sheet source %1").arg(QString::fromUtf8(argv[3])));

    QString error;
    std::shared_ptr<const SheetTable> table = SheetTable::open(source.path, source.sheet, source.header, &error);
    if (!table)
        return fail(error);

    const int limit = sqlite3_limit(db, SQLITE_LIMIT_COLUMN, -1);
    const QStringList columns = table->columnNames().mid(0, limit);
    QString declaration = QStringLiteral("CREATE TABLE x(");
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            declaration += QLatin1Char(',');
        declaration += SheetAttachment::quoteIdentifier(columns.at(i));
    }
    declaration += QLatin1Char(')');
    const int rc = sqlite3_declare_vtab(db, declaration.toUtf8().constData());
    if (rc != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    setColumns(int(id), columns);

    auto *vtab = new SheetVTab;
    vtab->table = std::move(table);
    vtab->progress = source.progress;
    vtab->id = int(id);
    *result = vtab;
    *idOut = int(id);
    return SQLITE_OK;
}

int xCreate(sqlite3 *db, void *, int argc, const char *const *argv, sqlite3_vtab **result, char **message)
{
    int id = 0;
    return construct(db, argc, argv, result, message, &id);
}

int xConnect(sqlite3 *db, void *, int argc, const char *const *argv, sqlite3_vtab **result, char **message)
{
    int id = 0;
    return construct(db, argc, argv, result, message, &id);
}

int xBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    // Every row is read in file order; no constraint narrows the scan.
    info->estimatedCost = 1e7;
    info->estimatedRows = 1000000;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab *vtab)
{
    sqlite3_free(vtab->zErrMsg);
    delete static_cast<SheetVTab *>(vtab);
    return SQLITE_OK;
}

int xDestroy(sqlite3_vtab *vtab)
{
    removeSource(static_cast<SheetVTab *>(vtab)->id);
    return xDisconnect(vtab);
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **result)
{
    *result = new SheetCursor;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *cursor)
{
    delete static_cast<SheetCursor *>(cursor);
    return SQLITE_OK;
}

void reportProgress(SheetCursor *cursor)
{
    const auto *vtab = static_cast<const SheetVTab *>(cursor->pVtab);
    if (vtab->progress)
        vtab->progress->store(cursor->eof ? 1.0 : cursor->rows->fractionRead(), std::memory_order_relaxed);
}

int advance(SheetCursor *cursor)
{
    if (cursor->rows->next(&cursor->row)) {
        if ((++cursor->rowid & 127) == 0)
            reportProgress(cursor);
        return SQLITE_OK;
    }
    cursor->eof = true;
    reportProgress(cursor);
    if (cursor->rows->failed()) {
        setError(cursor->pVtab, cursor->rows->error());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor *base, int, const char *, int, sqlite3_value **)
{
    auto *cursor = static_cast<SheetCursor *>(base);
    const auto *vtab = static_cast<const SheetVTab *>(base->pVtab);
    QString error;
    cursor->rows = vtab->table->rows(&error);
    cursor->rowid = 0;
    cursor->eof = false;
    if (!cursor->rows) {
        cursor->eof = true;
        setError(base->pVtab, error);
        return SQLITE_ERROR;
    }
    return advance(cursor);
}

int xNext(sqlite3_vtab_cursor *base)
{
    return advance(static_cast<SheetCursor *>(base));
}

int xEof(sqlite3_vtab_cursor *base)
{
    return static_cast<SheetCursor *>(base)->eof ? 1 : 0;
}

int xColumn(sqlite3_vtab_cursor *base, sqlite3_context *context, int column)
{
    auto *cursor = static_cast<SheetCursor *>(base);
    if (cursor->row.isUtf8()) {
        const QByteArrayView bytes = cursor->row.utf8Cell(column);
        sqlite3_result_text(context, bytes.data() ? bytes.data() : "", int(bytes.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    const QStringView cell = cursor->row.cell(column);
    const qsizetype room = cursor->encoder.requiredSpace(cell.size());
    if (cursor->utf8.size() < room)
        cursor->utf8.resize(room);
    char *end = cursor->encoder.appendToBuffer(cursor->utf8.data(), cell);
    sqlite3_result_text(context, cursor->utf8.constData(), int(end - cursor->utf8.constData()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *base, sqlite3_int64 *rowid)
{
    *rowid = static_cast<SheetCursor *>(base)->rowid;
    return SQLITE_OK;
}

sqlite3_module makeModule()
{
    sqlite3_module module{};
    module.iVersion = 1;
    module.xCreate = xCreate;
    module.xConnect = xConnect;
    module.xBestIndex = xBestIndex;
    module.xDisconnect = xDisconnect;
    module.xDestroy = xDestroy;
    module.xOpen = xOpen;
    module.xClose = xClose;
    module.xFilter = xFilter;
    module.xNext = xNext;
    module.xEof = xEof;
    module.xColumn = xColumn;
    module.xRowid = xRowid;
    return module;
}

const sqlite3_module sheetModule = makeModule();

} // namespace

bool RegisterSheetModule(sqlite3 *db, QString *error)
{
    const int rc = sqlite3_create_module_v2(db, "sheet", &sheetModule, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

QString SheetAttachment::quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SheetAttachment::~SheetAttachment()
{
    detach();
}

SheetAttachment::SheetAttachment(SheetAttachment &&other) noexcept
    : m_db(other.m_db), m_id(other.m_id), m_table(std::move(other.m_table)), m_columns(std::move(other.m_columns)),
      m_progress(std::move(other.m_progress))
{
    other.m_db = nullptr;
    other.m_id = 0;
}

SheetAttachment &SheetAttachment::operator=(SheetAttachment &&other) noexcept
{
    if (this != &other) {
        detach();
        m_db = other.m_db;
        m_id = other.m_id;
        m_table = std::move(other.m_table);
        m_columns = std::move(other.m_columns);
        m_progress = std::move(other.m_progress);
        other.m_db = nullptr;
        other.m_id = 0;
    }
    return *this;
}

bool SheetAttachment::attach(sqlite3 *db, const QString &path, const QString &sheet, bool header, QString *error)
{
    if (attachTable(db, path, sheet, header, error))
        return true;
    // The module is registered on a connection's first attachment; when it
    // was there already, registering fails and the first error stands.
    if (!RegisterSheetModule(db, nullptr))
        return false;
    return attachTable(db, path, sheet, header, error);
}

bool SheetAttachment::attachTable(sqlite3 *db, const QString &path, const QString &sheet, bool header, QString *error)
{
    detach();
    auto progress = std::make_shared<std::atomic<double>>(0.0);
    const int id = addSource({path, sheet, header, {}, progress});
    const QString name = QStringLiteral("sheet_%1").arg(id);
    const QByteArray sql = QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING sheet(%2)").arg(name).arg(id).toUtf8();
    char *message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        if (error)
            *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_free(message);
        removeSource(id);
        return false;
    }
    Source source;
    findSource(id, &source);
    m_db = db;
    m_id = id;
    m_table = QStringLiteral("temp.") + name;
    m_columns = source.columns;
    m_progress = std::move(progress);
    return true;
}

double SheetAttachment::fractionRead() const
{
    return m_progress ? m_progress->load(std::memory_order_relaxed) : 0.0;
}

bool SheetAttachment::detach(QString *error)
{
    if (!m_db)
        return true;
    const QByteArray sql = (QStringLiteral("DROP TABLE IF EXISTS ") + m_table).toUtf8();
    char *message = nullptr;
    const bool ok = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_free(message);
    removeSource(m_id);
    m_db = nullptr;
    m_id = 0;
    m_table.clear();
    m_columns.clear();
    m_progress.reset();
    return ok;
}
