/*
 * Carries a failed call's code and text as an exception and turns engine texts into wording for
 * the user. The three text functions build on each other: DbOpenFailureText() puts the file before
 * DbErrorDetail(), which puts the words found by DbMessageInChinese() before the original text.
 */
#include "platform/db/DbError.h"

#include <QDir>

#include <sqlcipher/sqlite3.h>

DbError::DbError(int code, const QString &message)
    : std::runtime_error(message.toStdString()), m_code(code), m_message(message)
{}

namespace {

// The engine part is matched as a case-sensitive piece of the message, so "no such table" also
// covers a message that goes on with the table's name. It is read as Latin-1.
struct Wording {
    const char *engine; // a part of the engine's message
    const char *words;
};

// The engine's texts (sqlite3_errstr) a user can meet on a file of his own,
// and the program's own; the first that matches names the cause.
constexpr Wording kWordings[] = {
    {"is in use by another program", "数据库文件正被其他程序使用，请先关闭它"},
    {"unable to open database file", "文件不存在、是一个文件夹或没有访问权限"},
    {"is not a database", "文件已加密（密码不符）或不是墨云的数据库"},
    {"database disk image is malformed", "数据库文件已损坏"},
    {"disk I/O error", "读写磁盘时出错"},
    {"database or disk is full", "磁盘空间已满"},
    {"attempt to write a readonly database", "数据库文件是只读的"},
    {"database is locked", "数据库正被其他程序使用"},
    {"no such table", "数据库缺少所需的表，不是墨云的数据库或版本不符"},
    {"cannot create a file in", "无法在该文件夹中写入文件"},
    {"cannot keep a copy of", "无法保留原文件的副本"},
    {"cannot remove the log of", "无法删除数据库的日志文件"},
    {"cannot move the log of", "无法移动数据库的日志文件"},
};

} // namespace

QString DbMessageInChinese(const QString &engineText)
{
    // Table order decides when a message contains several of the pieces.
    for (const Wording &wording : kWordings)
        if (engineText.contains(QLatin1String(wording.engine)))
            return QString::fromUtf8(wording.words);
    return QString();
}

QString DbErrorDetail(const QString &engineText)
{
    const QString words = DbMessageInChinese(engineText);
    if (words.isEmpty())
        return engineText;
    if (engineText.isEmpty())
        return words + QStringLiteral("。");
    return words + QStringLiteral("。\n") + engineText;
}

QString DbOpenFailureText(const QString &file, const QString &engineText)
{
    return QStringLiteral("无法打开数据库文件 ") + QDir::toNativeSeparators(file) + QStringLiteral("：") +
           DbErrorDetail(engineText);
}

bool DbError::isBusy() const
{
    // Extended result codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}
