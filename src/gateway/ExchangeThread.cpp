#include "gateway/ExchangeThread.h"

#include "gateway/BCS_API.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

namespace {
// The cancel flag of the exchange running on this thread, if any.
thread_local const std::atomic<bool> *t_cancelled = nullptr;
} // namespace

ExchangeWaiter::~ExchangeWaiter() = default;

EventLoopWaiter::EventLoopWaiter()
{
    m_sinceEvents.start();
}

void EventLoopWaiter::wake()
{
    // From the worker thread: the quit runs on this object's thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_loop)
                m_loop->quit();
        },
        Qt::QueuedConnection);
}

namespace {
constexpr qint64 kPumpMs = 25;
}

void EventLoopWaiter::pump()
{
    if (m_sinceEvents.elapsed() >= kPumpMs) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
}

void EventLoopWaiter::waitUntil(const std::function<bool()> &finished)
{
    if (finished()) {
        pump();
        return;
    }
    while (!finished()) {
        QEventLoop loop;
        m_loop = &loop;
        if (!finished())
            loop.exec();
        m_loop = nullptr;
    }
    m_sinceEvents.restart();
}

ExchangeThread::ExchangeThread(ExchangeWaiter *waiter) : m_waiter(waiter) {}

ExchangeThread::~ExchangeThread()
{
    // A failure nobody waited for stays here.
    try {
        wait();
    } catch (...) {
    }
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool ExchangeThread::finished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

void ExchangeThread::work()
{
    t_cancelled = &m_cancelled;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_quit || m_work; });
        if (!m_work)
            return;
        const std::function<void()> work = std::exchange(m_work, nullptr);
        lock.unlock();
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_finished = true;
        m_woken = false;
        m_changed.notify_all();
        // The waiter is told outside the lock; wait() returns only after
        // that, so the waiter outlives the call.
        lock.unlock();
        if (m_waiter)
            m_waiter->wake();
        lock.lock();
        m_woken = true;
        m_changed.notify_all();
    }
}

void ExchangeThread::start(std::function<void()> work)
{
    wait();
    m_cancelled = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = false;
        m_work = std::move(work);
    }
    m_started = true;
    if (!m_thread.joinable())
        m_thread = std::thread([this] { this->work(); });
    m_changed.notify_all();
}

void ExchangeThread::wait()
{
    if (!m_started)
        return;
    if (m_waiter)
        m_waiter->waitUntil([this] { return finished(); });
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished && m_woken; });
    m_started = false;
    if (std::exception_ptr error = std::exchange(m_error, nullptr))
        std::rethrow_exception(error);
}

void ExchangeThread::run(std::function<void()> work)
{
    start(std::move(work));
    wait();
}

void ExchangeThread::cancel()
{
    m_cancelled = true;
}

bool ExchangeThread::cancelRequested()
{
    return t_cancelled && t_cancelled->load();
}

void WindowExchange::run(std::function<void()> work)
{
    if (m_cancelled)
        throw EBCS_Error(QStringLiteral("cancelled"));
    m_thread.run(std::move(work));
}

void WindowExchange::cancel()
{
    m_cancelled = true;
    m_thread.cancel();
}

ExchangeRunner WindowExchange::runner()
{
    return [this](std::function<void()> work) { run(std::move(work)); };
}

void RunExchange(const ExchangeRunner &runner, std::function<void()> exchange)
{
    if (runner)
        runner(std::move(exchange));
    else
        exchange();
}
