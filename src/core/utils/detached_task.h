#pragma once
// Starts a task that nobody awaits: it runs on by itself, and an exception it throws ends it
// quietly instead of escaping into the event loop.
#include <QCoro/QCoroTask>

template<typename T>
void runDetached(QCoro::Task<T> task)
{
    [](QCoro::Task<T> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
    }(std::move(task));
}
