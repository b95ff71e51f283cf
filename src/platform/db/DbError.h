#pragma once

#include <QString>

#include <stdexcept>

// A failed database call: the engine's result code and its own message text,
// which is what the user is shown ("file is encrypted or is not a database").
class DbError : public std::runtime_error
{
public:
    DbError(int code, const QString &message);

    int code() const { return m_code; }
    // Another connection holds the lock the call needed: trying again later may succeed.
    bool isBusy() const;
    QString message() const { return m_message; }

private:
    int m_code;
    QString m_message;
};

// The engine's message in the words the user reads, or empty when it is not
// one of the messages a user meets ("unable to open database file" is
// "文件不存在或无法访问", ...).
QString DbMessageInChinese(const QString &engineText);
// What is wrong, for the user: the Chinese words and, on a line of its own,
// the engine's text (only the latter when there are no words for it).
QString DbErrorDetail(const QString &engineText);
// What the user is shown when a database file does not open: the file, then
// the detail above.
QString DbOpenFailureText(const QString &file, const QString &engineText);
