#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Waits on the sending thread for an exchange that runs on a worker thread.
// The windows keep handling their events while they wait; without a waiter
// the sending thread simply blocks.
class ExchangeWaiter
{
public:
    virtual ~ExchangeWaiter();
    // Called from the worker thread once the exchange is over.
    virtual void wake() = 0;
    // Called on the sending thread; returns once finished() holds.
    virtual void waitUntil(const std::function<bool()> &finished) = 0;
    // Called on the sending thread during long work that is no exchange (a
    // send's filing, a wait for a busy database): lets pending events through.
    virtual void pump() {}
};

// One gateway exchange at a time on a worker thread, so the sending thread
// can file the next batch meanwhile. The exchange itself is bounded by the
// gateway client's time-outs.
class ExchangeThread
{
public:
    explicit ExchangeThread(ExchangeWaiter *waiter = nullptr);
    ~ExchangeThread(); // waits for an exchange in flight
    ExchangeThread(const ExchangeThread &) = delete;
    ExchangeThread &operator=(const ExchangeThread &) = delete;

    // Starts work; an exchange still in flight is waited for first.
    void start(std::function<void()> work);
    // Returns once the exchange in flight (if any) is over.
    void wait();
    bool busy() const { return m_thread.joinable(); }
    // Starts and waits.
    void run(std::function<void()> work);

private:
    bool finished();

    ExchangeWaiter *m_waiter;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = true;
};
