#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <initializer_list>

// The hourglass while a command runs (a gateway exchange, a database copy);
// restored however the block it lives in ends.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// While a window's exchange runs off its thread: the hourglass, and the
// controls that would start another exchange or change what this one uses
// disabled. "取消" stays enabled to end it.
class ExchangeBusy
{
public:
    explicit ExchangeBusy(std::initializer_list<QWidget *> controls);
    ~ExchangeBusy(); // enables again what it disabled
    ExchangeBusy(const ExchangeBusy &) = delete;
    ExchangeBusy &operator=(const ExchangeBusy &) = delete;

private:
    WaitCursor m_cursor;
    QList<QPointer<QWidget>> m_disabled;
};
