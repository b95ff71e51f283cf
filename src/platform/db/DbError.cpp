#include "platform/db/DbError.h"

#include <sqlcipher/sqlite3.h>

DbError::DbError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
{}

bool DbError::isBusy() const
{
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
