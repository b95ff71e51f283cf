#include "contacts/ContactImport.h"

#include "contacts/ImportValues.h"

#include "platform/db/Database.h"
#include "platform/sheets/SheetModule.h"
#include "platform/sheets/SheetTable.h"
#include "sending/NumberSet.h"
#include "sending/Numbers.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSet>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <optional>
#include <vector>

// The statement and the failures of every import, on the debug output when
// QT_LOGGING_RULES="moyun.contacts.import=true" asks for them.
Q_LOGGING_CATEGORY(lcImport, "moyun.contacts.import", QtInfoMsg)

namespace {

// The SQL functions of a running import; they exist on the connection only
// while it runs.
constexpr const char *kRowFunction = "moyun_import_row";
constexpr const char *kValueFunction = "moyun_import_value";

// How often the engine calls back while the rows stream: about every few
// hundred rows; the callback itself reports at most every 30 ms.
constexpr int kProgressSteps = 20000;
constexpr qint64 kProgressIntervalMs = 30;

const QString kMobileColumn = QStringLiteral("MobilePhone");

// The state the SQL functions share with the import that runs them.
struct ImportRun {
    QList<FieldDef> fields;
    int mobileSlot = -1;
    bool skipKnown = false;
    NumberSet known; // numbers in the book and in the rows imported so far (skipKnown only)
    qint64 rowsRead = 0;
    qint64 emptyRows = 0;
    qint64 knownNumbers = 0;
    qint64 otherNumbers = 0;
    std::vector<qint64> unconverted; // per mapping slot
};

bool isTextKind(int kind)
{
    return kind != int(FieldKind::Date) && kind != int(FieldKind::Number) && kind != int(FieldKind::YesNo);
}

QByteArrayView trimmedCell(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    if (!text)
        return {};
    return TrimImportedUtf8(QByteArrayView(text, sqlite3_value_bytes(value)));
}

// A cell's UTF-8 bytes as UTF-16 for the converters: short ASCII cells (most
// numbers and dates) on the stack, anything else decoded into a string.
class CellView
{
public:
    explicit CellView(QByteArrayView utf8)
    {
        if (utf8.size() <= kShort) {
            bool ascii = true;
            for (qsizetype i = 0; i < utf8.size() && ascii; ++i) {
                ascii = uchar(utf8[i]) < 0x80;
                m_short[i] = char16_t(uchar(utf8[i]));
            }
            if (ascii) {
                m_view = QStringView(m_short, utf8.size());
                return;
            }
        }
        m_long = QString::fromUtf8(utf8);
        m_view = m_long;
    }
    QStringView view() const { return m_view; }

private:
    static constexpr qsizetype kShort = 40;
    char16_t m_short[kShort];
    QString m_long;
    QStringView m_view;
};

// moyun_import_row(cell, cell, ...): 1 keeps the row, 0 leaves it out (every
// mapped cell empty, or a number that is known already); counts the rows.
void keepRow(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    auto *run = static_cast<ImportRun *>(sqlite3_user_data(context));
    ++run->rowsRead;
    bool empty = true;
    for (int i = 0; i < argc && empty; ++i)
        empty = trimmedCell(argv[i]).isEmpty();
    if (empty) {
        ++run->emptyRows;
        sqlite3_result_int(context, 0);
        return;
    }
    if (run->skipKnown && run->mobileSlot >= 0 && run->mobileSlot < argc) {
        const QByteArrayView number = trimmedCell(argv[run->mobileSlot]);
        if (!number.isEmpty() && !run->known.insert(QString::fromUtf8(number))) {
            ++run->knownNumbers;
            sqlite3_result_int(context, 0);
            return;
        }
    }
    // The number of a row kept, classified for the report (it is imported all the same).
    if (run->mobileSlot >= 0 && run->mobileSlot < argc) {
        const QByteArrayView number = trimmedCell(argv[run->mobileSlot]);
        if (!number.isEmpty()) {
            const CellView text(number);
            if (!IsMobileNumber(text.view(), ActiveNumberPlan()) && !IsPhsNumber(text.view().toString()))
                ++run->otherNumbers;
        }
    }
    sqlite3_result_int(context, 1);
}

// Writes `value` as `digits` decimal digits, zeros in front.
char *putDigits(char *out, int value, int digits)
{
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        out[i] = char('0' + value % 10);
    return out + digits;
}

// The date as yyyy-MM-dd: the engine's own copy, no string in between.
void resultDate(sqlite3_context *context, const QDate &date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    char text[10];
    char *end = putDigits(text, year, 4);
    *end++ = '-';
    end = putDigits(end, month, 2);
    *end++ = '-';
    end = putDigits(end, day, 2);
    sqlite3_result_text(context, text, int(end - text), SQLITE_TRANSIENT);
}

// moyun_import_value(slot, cell): the cell converted for its target column;
// text as it is.
void convertValue(sqlite3_context *context, int, sqlite3_value **argv)
{
    auto *run = static_cast<ImportRun *>(sqlite3_user_data(context));
    const int slot = sqlite3_value_int(argv[0]);
    if (slot < 0 || slot >= run->fields.size()) {
        sqlite3_result_error(context, "import slot out of range", -1);
        return;
    }
    const QByteArrayView cell = trimmedCell(argv[1]);
    const int kind = run->fields.at(slot).kind;
    if (isTextKind(kind)) {
        sqlite3_result_value(context, argv[1]);
        return;
    }
    if (cell.isEmpty()) {
        if (kind == int(FieldKind::Date))
            sqlite3_result_null(context);
        else
            sqlite3_result_int(context, 0);
        return;
    }
    const CellView text(cell);
    switch (FieldKind(kind)) {
    case FieldKind::Date:
        if (const std::optional<QDate> date = ImportDate(text.view())) {
            resultDate(context, *date);
            return;
        }
        sqlite3_result_null(context);
        break;
    case FieldKind::Number:
        if (const std::optional<int> number = ImportWholeNumber(text.view())) {
            sqlite3_result_int(context, *number);
            return;
        }
        sqlite3_result_int(context, 0);
        break;
    default:
        if (const std::optional<bool> yes = ImportYesNo(text.view())) {
            sqlite3_result_int(context, *yes ? 1 : 0);
            return;
        }
        sqlite3_result_int(context, 0);
        break;
    }
    ++run->unconverted[size_t(slot)];
}

// Registers the two functions for one run and removes them again.
class ImportFunctions
{
public:
    ImportFunctions(Database &db, ImportRun *run) : m_db(db.handle())
    {
        const int flags = SQLITE_UTF8; // not deterministic: they count what they see
        if (sqlite3_create_function_v2(m_db, kRowFunction, -1, flags, run, keepRow, nullptr, nullptr, nullptr) !=
                SQLITE_OK ||
            sqlite3_create_function_v2(m_db, kValueFunction, 2, flags, run, convertValue, nullptr, nullptr, nullptr) !=
                SQLITE_OK)
            throw DbError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    ~ImportFunctions()
    {
        sqlite3_create_function_v2(m_db, kRowFunction, -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(m_db, kValueFunction, 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ImportFunctions(const ImportFunctions &) = delete;
    ImportFunctions &operator=(const ImportFunctions &) = delete;

private:
    sqlite3 *m_db;
};

// Calls the caller's progress now and then while a statement runs; a false
// answer interrupts the statement.
class ImportTicker
{
public:
    ImportTicker(Database &db, const ImportProgress &progress, const SheetAttachment &source, const ImportRun &run)
        : m_db(db)
    {
        if (!progress)
            return;
        m_clock.start();
        m_db.setProgressHandler(kProgressSteps, [this, progress, &source, &run] {
            if (m_clock.elapsed() < kProgressIntervalMs)
                return true;
            m_clock.restart();
            if (!progress(source.fractionRead(), run.rowsRead))
                m_cancelled = true;
            return !m_cancelled;
        });
    }
    ~ImportTicker() { m_db.setProgressHandler(0, {}); }
    ImportTicker(const ImportTicker &) = delete;
    ImportTicker &operator=(const ImportTicker &) = delete;

    bool cancelled() const { return m_cancelled; }

private:
    Database &m_db;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};

bool groupExists(Database &db, int groupId)
{
    if (groupId == kRootGroupId)
        return true;
    if (groupId == kUngroupedGroupId)
        return false;
    return db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_GroupInfo WHERE ID = ?"), groupId).toInt() > 0;
}

void loadKnownNumbers(Database &db, NumberSet *known)
{
    const qint64 count = db.queryValue(QStringLiteral("SELECT count(*) FROM MYN_ClientInfo")).toLongLong();
    known->reserve(qsizetype(count));
    Statement numbers = db.prepare(QStringLiteral("SELECT MobilePhone FROM MYN_ClientInfo WHERE MobilePhone <> ''"));
    while (numbers.step()) {
        const QString number = numbers.text(0);
        const QStringView trimmed = QStringView(number).trimmed();
        if (!trimmed.isEmpty())
            known->insert(trimmed);
    }
}

ImportReport reportOf(const ImportRun &run, const ImportRequest &request, qint64 imported)
{
    ImportReport report;
    report.rowsRead = run.rowsRead;
    report.imported = imported;
    report.emptyRows = run.emptyRows;
    report.knownNumbers = run.knownNumbers;
    report.otherNumbers = run.otherNumbers;
    report.skippedKnownNumbers = request.skipKnownNumbers;
    for (int slot = 0; slot < run.fields.size(); ++slot)
        if (run.unconverted[size_t(slot)] > 0) {
            const FieldDef &field = run.fields.at(slot);
            report.unconverted.append({field.name, field.caption, field.kind, run.unconverted[size_t(slot)]});
        }
    return report;
}

} // namespace

QString ImportRefusalMessage(ImportRefusal refusal)
{
    switch (refusal) {
    case ImportRefusal::None:
        return QString();
    case ImportRefusal::NoGroup:
        return QStringLiteral("请选择分组！");
    case ImportRefusal::NoSource:
        return QStringLiteral("请选择Excel表！");
    case ImportRefusal::NothingMapped:
        return QStringLiteral("请选择Excel所对应的系统内名称！");
    case ImportRefusal::UnmappedColumn:
        return QStringLiteral("请正确选择对应数据库字段！");
    case ImportRefusal::SameField:
        return QStringLiteral("您所选的数据库字段已经与EXCEL中其它字段对应！");
    }
    return QString();
}

const char *ImportRefusalName(ImportRefusal refusal)
{
    switch (refusal) {
    case ImportRefusal::None:
        return "none";
    case ImportRefusal::NoGroup:
        return "no-group";
    case ImportRefusal::NoSource:
        return "no-source";
    case ImportRefusal::NothingMapped:
        return "nothing-mapped";
    case ImportRefusal::UnmappedColumn:
        return "unmapped-column";
    case ImportRefusal::SameField:
        return "same-field";
    }
    return "unknown";
}

QList<FieldDef> ImportTargets(Database &db)
{
    return FieldsShownInAnyView(db, false);
}

ImportPreview PreviewImportSource(const QString &path, const QString &sheet, std::optional<bool> headerFlag)
{
    ImportPreview preview;
    std::shared_ptr<const SheetWorkbook> workbook = SheetWorkbook::open(path, &preview.error);
    if (!workbook)
        return preview;
    preview.isText = workbook->kind() == SheetWorkbook::Kind::Text;
    preview.sheets = workbook->sheetNames();
    const bool header = headerFlag.value_or(!preview.isText);
    preview.header = header;
    const std::unique_ptr<SheetTable> table = SheetTable::open(workbook, sheet, header, &preview.error);
    if (!table)
        return preview;
    preview.sheet = table->sheetName();
    const std::unique_ptr<SheetTableCursor> rows = table->rows(&preview.error);
    if (!rows)
        return preview;
    SheetRow first;
    const bool hasRow = rows->next(&first);
    if (rows->failed()) {
        preview.error = rows->error();
        return preview;
    }
    for (int i = 0; i < table->columnCount(); ++i)
        preview.columns.append(
            {SheetTable::positionalName(i), table->columnNames().at(i), hasRow ? first.text(i) : QString()});
    preview.ok = true;
    return preview;
}

ImportRefusal BuildImportStatement(const QList<FieldDef> &targets, const QString &sourceTable,
                                   const QStringList &sourceColumns, const QList<ImportMapping> &mappings,
                                   ImportStatement *statement, QString *missingSource)
{
    *statement = ImportStatement();
    missingSource->clear();
    if (sourceColumns.isEmpty())
        return ImportRefusal::NoSource;
    if (mappings.isEmpty())
        return ImportRefusal::NothingMapped;
    QSet<QString> mapped;
    for (const ImportMapping &mapping : mappings) {
        const QString wanted = mapping.field.trimmed();
        const auto target = std::find_if(targets.cbegin(), targets.cend(), [&](const FieldDef &field) {
            return field.name.compare(wanted, Qt::CaseInsensitive) == 0;
        });
        if (wanted.isEmpty() || target == targets.cend())
            return ImportRefusal::UnmappedColumn;
        if (mapped.contains(target->name))
            return ImportRefusal::SameField;
        mapped.insert(target->name);
        statement->fields.append(*target);
        statement->sources.append(mapping.source.trimmed());
    }
    for (const QString &source : std::as_const(statement->sources))
        if (!sourceColumns.contains(source)) {
            *missingSource = source;
            *statement = ImportStatement();
            return ImportRefusal::None;
        }

    // Column names of the contact table come from the definition rows only;
    // those of the source are the table's own, written as quoted identifiers.
    // The cells are read once a row, by the inner SELECT (its LIMIT keeps the
    // engine from merging it into the outer one, which would read each cell
    // twice: for the row filter and for the value); the outer one filters the
    // rows and converts the cells, naming them c0, c1, ... by slot.
    QString columns = QStringLiteral("INSERT INTO MYN_ClientInfo (GroupID");
    QString values = QStringLiteral(") SELECT ?");
    QString cells;
    QString aliases;
    for (int slot = 0; slot < statement->fields.size(); ++slot) {
        const FieldDef &field = statement->fields.at(slot);
        const QString cell = QStringLiteral("c%1").arg(slot);
        columns += QStringLiteral(", ") + Database::quoteIdentifier(field.name);
        if (field.name == kMobileColumn)
            statement->mobileSlot = slot;
        // Text goes in as the file has it, other kinds through the converter.
        if (isTextKind(field.kind))
            values += QStringLiteral(", ") + cell;
        else
            values += QStringLiteral(", %1(%2, %3)").arg(QLatin1String(kValueFunction)).arg(slot).arg(cell);
        const QString separator = slot > 0 ? QStringLiteral(", ") : QString();
        cells +=
            separator + SheetAttachment::quoteIdentifier(statement->sources.at(slot)) + QStringLiteral(" AS ") + cell;
        aliases += separator + cell;
    }
    statement->sql = columns + values + QStringLiteral(" FROM (SELECT ") + cells + QStringLiteral(" FROM ") +
                     sourceTable + QStringLiteral(" LIMIT -1) WHERE ") + QLatin1String(kRowFunction) +
                     QLatin1Char('(') + aliases + QLatin1Char(')');
    return ImportRefusal::None;
}

qint64 ImportReport::unconvertedTotal() const
{
    qint64 total = 0;
    for (const Unconverted &column : unconverted)
        total += column.count;
    return total;
}

QString ImportReport::text() const
{
    QStringList lines;
    lines << QStringLiteral("读取的数据行：%1").arg(rowsRead);
    lines << QStringLiteral("导入的联系人：%1").arg(imported);
    lines << QStringLiteral("未导入的空行：%1").arg(emptyRows);
    if (skippedKnownNumbers)
        lines << QStringLiteral("未导入的已有手机号码：%1").arg(knownNumbers);
    lines << QStringLiteral("不是手机或小灵通号码（已导入）：%1").arg(otherNumbers);
    if (unconverted.isEmpty()) {
        lines << QStringLiteral("无法转换的值：0");
    } else {
        lines << QStringLiteral("无法转换的值：%1").arg(unconvertedTotal());
        for (const Unconverted &column : unconverted) {
            const QString stored =
                column.kind == int(FieldKind::Date) ? QStringLiteral("存为空") : QStringLiteral("存为0");
            const QString name = column.caption.isEmpty() ? column.field : column.caption;
            lines << QStringLiteral("    %1：%2（%3）").arg(name).arg(column.count).arg(stored);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

ImportResult RunContactImport(Database &db, const ImportRequest &request, const ImportProgress &progress)
{
    ImportResult result;
    auto refuse = [&result](ImportRefusal refusal) {
        result.outcome = ImportOutcome::Refused;
        result.refusal = refusal;
        return result;
    };
    auto fail = [&result](const QString &error) {
        result.outcome = ImportOutcome::Failed;
        result.error = error;
        qCDebug(lcImport).noquote() << "contact import failed:" << error;
        return result;
    };

    try {
        if (!groupExists(db, request.groupId))
            return refuse(ImportRefusal::NoGroup);
        const QList<FieldDef> targets = ImportTargets(db);

        SheetAttachment source;
        QString error;
        if (!source.attach(db.handle(), request.path, request.sheet, request.header, &error))
            return fail(error);
        ImportStatement statement;
        QString missing;
        const ImportRefusal refusal = BuildImportStatement(targets, source.tableName(), source.columnNames(),
                                                           request.mappings, &statement, &missing);
        if (refusal != ImportRefusal::None)
            return refuse(refusal);
        if (!missing.isEmpty())
            return fail(SheetWorkbook::fileError(request.path, QStringLiteral("中没有名为“%1”的列。").arg(missing)));
        qCDebug(lcImport).noquote() << "contact import:" << statement.sql;

        ImportRun run;
        run.fields = statement.fields;
        run.mobileSlot = statement.mobileSlot;
        run.skipKnown = request.skipKnownNumbers;
        run.unconverted.assign(size_t(run.fields.size()), 0);

        ImportFunctions functions(db, &run);
        ImportTicker ticker(db, progress, source, run);
        Transaction transaction(db, Transaction::Start::Immediate);
        SpillingWrite spilling(db);
        qint64 imported = 0;
        try {
            // A cancel may come while the book's numbers are read, too.
            if (run.skipKnown && run.mobileSlot >= 0)
                loadKnownNumbers(db, &run.known);
            Statement insert = db.prepare(statement.sql);
            insert.bind(1, request.groupId);
            insert.exec();
            imported = db.changes();
        } catch (const DbError &e) {
            if (ticker.cancelled()) {
                result.outcome = ImportOutcome::Cancelled;
                result.report = reportOf(run, request, 0);
                return result;
            }
            return fail(e.message());
        }
        transaction.commit();
        result.outcome = ImportOutcome::Done;
        result.report = reportOf(run, request, imported);
        if (progress)
            progress(1.0, run.rowsRead);
        return result;
    } catch (const DbError &e) {
        return fail(e.message());
    }
}
