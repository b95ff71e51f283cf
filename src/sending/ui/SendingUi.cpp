#include "sending/ui/SendingUi.h"

#include "app/Session.h"

#include <QApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <thread>

WaitCursor::WaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

ExchangeRunner OffThreadRunner()
{
    return [](const std::function<void()> &exchange) {
        QEventLoop loop;
        std::thread worker([&] {
            exchange();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
    };
}

AccountLimits SessionLimits()
{
    AccountLimits limits;
    limits.balancePoints = Session::BalancePoints;
    limits.mobilePageChars = Session::MobilePageChars;
    limits.longSmsMaxChars = Session::LongSmsMaxChars;
    limits.longSmsFeeChars = Session::LongSmsFeeChars;
    return limits;
}

SendAccount SessionAccount()
{
    SendAccount account;
    account.name = Session::LoginName;
    account.password = Session::LoginPassword;
    account.limits = SessionLimits();
    return account;
}
