#pragma once
// A one-shot outcome that a coroutine can wait for with a time limit: fired once, with
// success or a failure text; later fires are ignored.
#include "core/utils/signal_wake.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>

class CompletionSignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDone() const { return m_done; }
    bool failed() const { return m_done && !m_error.isEmpty(); }
    const QString &errorText() const { return m_error; }

    void succeed() { settle(QString()); }
    void fail(const QString &error) { settle(error.isEmpty() ? QStringLiteral("failed") : error); }

    // True when the outcome was decided within the time limit.
    QCoro::Task<bool> wait(std::chrono::milliseconds timeout)
    {
        if (!m_done) {
            SignalWake settledWake(this, &CompletionSignal::settled);
            co_await settledWake.next(timeout);
        }
        co_return m_done;
    }

signals:
    void settled();

private:
    void settle(const QString &error)
    {
        if (m_done)
            return;
        m_done = true;
        m_error = error;
        emit settled();
    }

    bool m_done = false;
    QString m_error;
};
