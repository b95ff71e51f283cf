#include "sending/ExchangeThread.h"

ExchangeWaiter::~ExchangeWaiter() = default;

ExchangeThread::ExchangeThread(ExchangeWaiter *waiter) : m_waiter(waiter) {}

ExchangeThread::~ExchangeThread()
{
    wait();
}

bool ExchangeThread::finished()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finished;
}

void ExchangeThread::start(std::function<void()> work)
{
    wait();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = false;
    }
    m_thread = std::thread([this, work = std::move(work)] {
        work();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_waiter)
            m_waiter->wake();
    });
}

void ExchangeThread::wait()
{
    if (!m_thread.joinable())
        return;
    if (m_waiter) {
        m_waiter->waitUntil([this] { return finished(); });
    } else {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished; });
    }
    m_thread.join();
}

void ExchangeThread::run(std::function<void()> work)
{
    start(std::move(work));
    wait();
}
