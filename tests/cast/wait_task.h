/*
 * Lets ordinary test code block on a coroutine. wait starts drive, which awaits the task, stores
 * its value or exception in wait's locals, sets done and stops the loop. Those locals are passed
 * by reference, so wait must not return before drive has ended.
 */
#pragma once
// Runs a QCoro task to completion in a nested event loop and rethrows its exception
// (QCoro::waitFor in 0.8 never returns when the task throws).
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>

namespace CastTest {

namespace detail {
template<typename T>
QCoro::Task<void> drive(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &error, bool &done,
                        QEventLoop &loop)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> drive(QCoro::Task<void> task, std::exception_ptr &error, bool &done, QEventLoop &loop)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace detail

template<typename T>
T wait(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive<T>(std::move(task), result, error, done, loop);
    // A task that never suspends has already ended here. Its quit came before exec and would not
    // stop the loop, so exec would hang.
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    // With no error stored, drive has filled result.
    return std::move(*result);
}

inline void wait(QCoro::Task<void> &&task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto driver = detail::drive(std::move(task), error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace CastTest
