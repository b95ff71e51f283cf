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
