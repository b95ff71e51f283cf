#pragma once

#include <QDateTime>

// The source of "now" for everything whose result depends on the time
// (sequence numbers, backup names, schedule checks), so tests can fix it.
class Clock
{
public:
    virtual ~Clock();
    virtual QDateTime now() const = 0;

    // The clock of the running program: the system's local time.
    static const Clock &system();
};

class FixedClock : public Clock
{
public:
    explicit FixedClock(const QDateTime &at) : m_at(at) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }
    void advance(qint64 seconds) { m_at = m_at.addSecs(seconds); }

private:
    QDateTime m_at;
};
