#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class QEventLoop;

// Waits on the calling thread for an exchange that runs on a worker thread.
// The windows keep handling their events while they wait; without a waiter
// the calling thread simply blocks.
class ExchangeWaiter
{
public:
    virtual ~ExchangeWaiter();
    // Called from the worker thread once the exchange is over.
    virtual void wake() = 0;
    // Called on the calling thread; returns once finished() holds.
    virtual void waitUntil(const std::function<bool()> &finished) = 0;
    // Called on the calling thread during long work that is no exchange (a
    // send's filing, a wait for a busy database): lets pending events through.
    virtual void pump() {}
};

// Waits by running the calling thread's event loop, so the window stays
// painted and answers (its "取消", its timers) while the exchange runs.
// An exchange that is over before the wait begins still lets pending events
// through when the last round is ~25 ms ago, so long sends never freeze the
// window.
class EventLoopWaiter : public QObject, public ExchangeWaiter
{
public:
    EventLoopWaiter();
    void wake() override;
    void waitUntil(const std::function<bool()> &finished) override;
    void pump() override;

private:
    QEventLoop *m_loop = nullptr;
    QElapsedTimer m_sinceEvents;
};

// One gateway exchange at a time on a worker thread, so the calling thread
// (the window's, the send's) goes on meanwhile. The exchange is bounded by
// the gateway client's time-outs, and cancel() ends it at once: the client
// waits in short slices and gives up when the exchange of its thread is
// cancelled.
class ExchangeThread
{
public:
    explicit ExchangeThread(ExchangeWaiter *waiter = nullptr);
    ~ExchangeThread(); // cancels nothing; waits for an exchange in flight
    ExchangeThread(const ExchangeThread &) = delete;
    ExchangeThread &operator=(const ExchangeThread &) = delete;

    // Starts work; an exchange still in flight is waited for first.
    void start(std::function<void()> work);
    // Returns once the exchange in flight (if any) is over; an exception the
    // work let out is raised here, on the calling thread.
    void wait();
    bool busy() const { return m_started; }
    // Starts and waits.
    void run(std::function<void()> work);

    // Makes the exchange in flight fail now (the operation raises EBCS_Error
    // as on any failure). Safe from any thread; the next start() runs again.
    void cancel();
    // True on a worker thread whose exchange has been cancelled: the gateway
    // client's waits ask this.
    static bool cancelRequested();

private:
    // One worker runs every exchange of this object: a send makes one
    // exchange per page, and a thread started for each costs more than a
    // short exchange with a near gateway.
    void work();
    bool finished();

    ExchangeWaiter *m_waiter;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void()> m_work; // handed to the worker, not yet taken
    bool m_finished = true;       // the last work is over
    bool m_woken = true;          // and the waiter was told so
    bool m_quit = false;
    bool m_started = false; // started and not yet waited for
    std::atomic<bool> m_cancelled{false};
    std::exception_ptr m_error;
};

// Runs one exchange and returns once it is over, raising what it raised
// (WindowExchange::run, for a window). Empty: the exchange runs on the
// calling thread.
using ExchangeRunner = std::function<void(std::function<void()>)>;
void RunExchange(const ExchangeRunner &runner, std::function<void()> exchange);

// The exchanges of one window: each runs off the window's thread while the
// window's events go on. cancel() (its "取消", its closing) ends the one in
// flight and refuses the later ones, which fail at once.
class WindowExchange
{
public:
    // Runs work off this thread and returns when it is over; raises what work
    // raised. After cancel(), raises EBCS_Error without running work.
    void run(std::function<void()> work);
    void cancel();
    bool cancelled() const { return m_cancelled; }
    bool busy() const { return m_thread.busy(); }
    // run() as an ExchangeRunner.
    ExchangeRunner runner();

private:
    EventLoopWaiter m_waiter;
    ExchangeThread m_thread{&m_waiter};
    bool m_cancelled = false;
};
