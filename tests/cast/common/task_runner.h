/*
 * Lets a plain test function follow a coroutine without awaiting it: start() hands back a shared
 * record that is filled in when the task ends, and the test polls its done flag.
 */
#pragma once
// Runs a QCoro task from a test and records how it ended.
#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <stdexcept>

#include "cast/core/cast_exception.h"

struct TaskOutcome
{
    bool done = false;
    std::exception_ptr error;

    bool failed() const { return done && error; }
    // The error's user text: EngineError::toString, else what().
    QString errorText() const
    {
        if (!error)
            return QString();
        try {
            std::rethrow_exception(error);
        } catch (const EngineError &e) {
            // Rethrowing is how the stored exception's type is found again.
            return e.toString();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("unknown error");
        }
    }
    // Matches derived types too: a MediaLoadFailedException counts as a CastException.
    template<class E> bool errorIs() const
    {
        if (!error)
            return false;
        try {
            std::rethrow_exception(error);
        } catch (const E &) {
            return true;
        } catch (...) {
            return false;
        }
    }
};

namespace TaskRunner {
// Both parameters are taken by value, so the coroutine keeps them alive while it is suspended.
inline QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<TaskOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last, so whoever sees done also sees the error.
    outcome->done = true;
}

inline std::shared_ptr<TaskOutcome> start(QCoro::Task<void> task)
{
    auto outcome = std::make_shared<TaskOutcome>();
    track(std::move(task), outcome);
    return outcome;
}
} // namespace TaskRunner
