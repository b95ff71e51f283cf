#include "platform/db/GridOrder.h"

#include <sqlcipher/sqlite3.h>
#include <unicode/ucol.h>

#include <QChar>

#include <memory>

namespace {

struct CollatorCloser {
    void operator()(UCollator *collator) const { ucol_close(collator); }
};

// One collator per thread: sends and imports use connections off the
// window's thread.
UCollator *collator()
{
    thread_local const std::unique_ptr<UCollator, CollatorCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("zh", &status);
        if (U_FAILURE(status)) { // no Chinese data: the root order still ignores case
            status = U_ZERO_ERROR;
            c = ucol_open("", &status);
        }
        if (c)
            ucol_setStrength(c, UCOL_SECONDARY); // letters differing only in case are equal
        return std::unique_ptr<UCollator, CollatorCloser>(c);
    }();
    return instance.get();
}

// The text without the white space around it (as the grids show it).
void trim(const char16_t *&begin, const char16_t *&end)
{
    while (begin < end && QChar(*begin).isSpace())
        ++begin;
    while (end > begin && QChar(end[-1]).isSpace())
        --end;
}

QByteArray sortKey(const char16_t *begin, const char16_t *end)
{
    trim(begin, end);
    UCollator *c = collator();
    if (!c) // without any collation data, the text's own bytes
        return QString(reinterpret_cast<const QChar *>(begin), end - begin).toCaseFolded().toUtf8();
    const auto *text = reinterpret_cast<const UChar *>(begin);
    const int length = int(end - begin);
    QByteArray key(64, Qt::Uninitialized);
    int size = ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t *>(key.data()), int(key.size()));
    if (size > key.size()) {
        key.resize(size);
        size = ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t *>(key.data()), int(key.size()));
    }
    key.resize(size > 0 ? size - 1 : 0); // without the terminating zero
    return key;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

void gridOrderFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    sqlite3_value *value = argv[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value); // NULL, numbers and blobs order as they are
        return;
    }
    const auto *text = static_cast<const char16_t *>(sqlite3_value_text16(value));
    if (!text) {
        sqlite3_result_error_nomem(context);
        return;
    }
    const int units = sqlite3_value_bytes16(value) / 2;
    const QByteArray key = sortKey(text, text + units);
    sqlite3_result_blob(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

} // namespace

QByteArray GridSortKey(QStringView text)
{
    const auto *begin = reinterpret_cast<const char16_t *>(text.utf16());
    return sortKey(begin, begin + text.size());
}

int CompareDbValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isNumber(a) != isNumber(b)) // numbers before texts, as the engine orders them
        return isNumber(a) ? -1 : 1;
    const QString x = a.toString();
    const QString y = b.toString();
    const int c = GridSortKey(x).compare(GridSortKey(y));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void RegisterGridOrder(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "GridOrder", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, gridOrderFunction,
                               nullptr, nullptr, nullptr);
}
