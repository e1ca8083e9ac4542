#pragma once
// A coroutine's wait for a signal that may fire any number of times between two waits (a
// socket's readyRead, then its close). QCoro's `qCoro(obj, &Signal, timeout)` queues a call
// that points at its awaiter: an emission queued before the coroutine resumed runs that call on
// an awaiter that is gone. Here one waker lives in the waiting coroutine's frame: an emission
// only marks it, and the coroutine resumes from the waker's own timer, which goes with it.
//
//   SignalWake wake(upstream, &RelayUpstream::progressed);
//   while (!finished()) {
//       readWhatIsThere();
//       co_await wake.next(std::chrono::milliseconds(timeLeft));
//   }
#include <QObject>
#include <QTimer>
#include <chrono>
#include <coroutine>

class SignalWake : public QObject
{
public:
    // Listens to `signal` of `sender` (its arguments are ignored); the sender's destruction
    // counts as an emission, so a wait never outlives what it waits for.
    template<typename Sender, typename Signal>
    SignalWake(const Sender *sender, Signal signal)
    {
        m_resume.setSingleShot(true);
        // Waits are stated time-outs: a coarse timer may end them up to 5 % early.
        m_resume.setTimerType(Qt::PreciseTimer);
        connect(&m_resume, &QTimer::timeout, this, &SignalWake::resumeWaiting);
        connect(sender, signal, this, [this] { notify(); });
        connect(sender, &QObject::destroyed, this, [this] { notify(); });
    }

    class Awaiter
    {
    public:
        bool await_ready() const noexcept { return !m_yield && m_wake.m_signalled; }
        void await_suspend(std::coroutine_handle<> waiting) { m_wake.suspend(waiting, m_timeout); }
        // True when the signal came (since the last wait or during this one).
        bool await_resume() noexcept { return m_yield ? m_wake.m_signalled : std::exchange(m_wake.m_signalled, false); }

    private:
        friend class SignalWake;
        Awaiter(SignalWake &wake, std::chrono::milliseconds timeout, bool yield)
            : m_wake(wake), m_timeout(timeout), m_yield(yield)
        {
        }
        SignalWake &m_wake;
        std::chrono::milliseconds m_timeout;
        bool m_yield;
    };

    // Resumes after the next emission (at once when one came since the last wait) or when
    // `timeout` has passed (a negative one never passes). True when the signal came.
    Awaiter next(std::chrono::milliseconds timeout) { return Awaiter(*this, timeout, false); }
    // Resumes after one turn of the event loop (timers, painting, sockets), whatever was signalled.
    Awaiter yieldTurn() { return Awaiter(*this, std::chrono::milliseconds(0), true); }

    // Counts as an emission (a caller's own news: a deadline, an abort).
    void notify()
    {
        m_signalled = true;
        if (m_waiting)
            m_resume.start(0);
    }

private:
    void suspend(std::coroutine_handle<> waiting, std::chrono::milliseconds timeout)
    {
        m_waiting = waiting;
        if (timeout.count() >= 0)
            m_resume.start(timeout);
    }
    void resumeWaiting()
    {
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume(); // may end the frame this waker lives in: nothing after this
    }

    QTimer m_resume;
    std::coroutine_handle<> m_waiting;
    bool m_signalled = false;
};
