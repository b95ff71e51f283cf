#include "platform/db/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <utility>

namespace {

QString engineMessage(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

bool readNumber(const QString &text, int &pos, int minDigits, int maxDigits, int &value)
{
    int digits = 0;
    value = 0;
    while (pos < text.size() && text.at(pos).isDigit() && digits < maxDigits) {
        value = value * 10 + text.at(pos).digitValue();
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

} // namespace

QDate ParseDbDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    int pos = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!readNumber(trimmed, pos, 4, 4, year) || pos >= trimmed.size())
        return {};
    const QChar separator = trimmed.at(pos);
    if (separator != QLatin1Char('-') && separator != QLatin1Char('/'))
        return {};
    ++pos;
    if (!readNumber(trimmed, pos, 1, 2, month) || pos >= trimmed.size() || trimmed.at(pos) != separator)
        return {};
    ++pos;
    if (!readNumber(trimmed, pos, 1, 2, day))
        return {};
    if (pos < trimmed.size() && trimmed.at(pos) != QLatin1Char(' ') && trimmed.at(pos) != QLatin1Char('T'))
        return {};
    return QDate(year, month, day);
}

QDateTime ParseDbDateTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDate date = ParseDbDate(trimmed);
    if (!date.isValid())
        return {};
    const int space =
        trimmed.indexOf(QLatin1Char(' ')) >= 0 ? trimmed.indexOf(QLatin1Char(' ')) : trimmed.indexOf(QLatin1Char('T'));
    if (space < 0)
        return QDateTime(date, QTime(0, 0));
    QTime time = QTime::fromString(trimmed.mid(space + 1).trimmed(), QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(trimmed.mid(space + 1).trimmed(), QStringLiteral("H:mm"));
    if (!time.isValid())
        return {};
    return QDateTime(date, time);
}

QString DbDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString DbDateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

Statement::Statement(sqlite3 *db, const QString &sql) : m_db(db)
{
    if (!db)
        throw DbError(SQLITE_MISUSE, QStringLiteral("the database is not open"));
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        const QString message = engineMessage(db);
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        throw DbError(rc, message);
    }
    if (!m_stmt) // only blanks or comments
        throw DbError(SQLITE_MISUSE, QStringLiteral("empty statement"));
}

Statement::Statement(Statement &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_stmt(std::exchange(other.m_stmt, nullptr))
{}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

sqlite3_stmt *Statement::release()
{
    m_db = nullptr;
    return std::exchange(m_stmt, nullptr);
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw DbError(rc, engineMessage(m_db));
}

Statement &Statement::bind(int index, const QString &value)
{
    if (value.isNull()) {
        // A null QString is still text: the program stores empty input as ''.
        check(sqlite3_bind_text(m_stmt, index, "", 0, SQLITE_STATIC));
        return *this;
    }
    check(sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * sizeof(char16_t)), SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bind(int index, QLatin1String value)
{
    return bind(index, QString(value));
}

Statement &Statement::bind(int index, int value)
{
    check(sqlite3_bind_int(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, double value)
{
    check(sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

Statement &Statement::bind(int index, bool value)
{
    check(sqlite3_bind_int(m_stmt, index, value ? 1 : 0));
    return *this;
}

Statement &Statement::bind(int index, const QDate &value)
{
    if (!value.isValid())
        return bindNull(index);
    return bind(index, DbDateText(value));
}

Statement &Statement::bind(int index, const QDateTime &value)
{
    if (!value.isValid())
        return bindNull(index);
    return bind(index, DbDateTimeText(value));
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (value.isNull())
        return bindNull(index);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return bind(index, value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return bind(index, value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(index, value.toDouble());
    case QMetaType::QDate:
        return bind(index, value.toDate());
    case QMetaType::QDateTime:
        return bind(index, value.toDateTime());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(sqlite3_bind_blob(m_stmt, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    default:
        return bind(index, value.toString());
    }
}

Statement &Statement::bind(int index, std::nullptr_t)
{
    return bindNull(index);
}

Statement &Statement::bindUtf8(int index, const char *text, int bytes)
{
    check(sqlite3_bind_text(m_stmt, index, text, bytes, SQLITE_TRANSIENT));
    return *this;
}

Statement &Statement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

int Statement::parameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

int Statement::parameterIndex(const QString &name) const
{
    QByteArray key = name.toUtf8();
    if (!key.startsWith(':') && !key.startsWith('@') && !key.startsWith('$'))
        key.prepend(':');
    const int index = sqlite3_bind_parameter_index(m_stmt, key.constData());
    if (index == 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("no parameter named ") + name);
    return index;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = engineMessage(m_db);
    sqlite3_reset(m_stmt);
    throw DbError(rc, message);
}

void Statement::exec()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

void Statement::clearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column)).toUpper();
}

QString Statement::columnTableName(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::columnOriginName(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

int Statement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Statement::requireColumn(const QString &name) const
{
    const int index = columnIndex(name);
    if (index < 0)
        throw DbError(SQLITE_RANGE, QStringLiteral("no column named ") + name);
    return index;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return QString();
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column));
}

QByteArrayView Statement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    if (!data)
        return {};
    return QByteArrayView(data, sqlite3_column_bytes(m_stmt, column));
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

bool Statement::boolean(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(m_stmt, column) != 0;
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column) != 0.0;
    default: {
        const QString value = text(column).trimmed();
        if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok && number != 0.0;
    }
    }
}

QDate Statement::date(int column) const
{
    if (isNull(column))
        return {};
    return ParseDbDate(text(column));
}

QDateTime Statement::dateTime(int column) const
{
    if (isNull(column))
        return {};
    return ParseDbDateTime(text(column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(column));
    }
}

QString Statement::sql() const
{
    return QString::fromUtf8(sqlite3_sql(m_stmt));
}
