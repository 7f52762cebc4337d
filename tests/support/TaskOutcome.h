#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <memory>
#include <optional>

// Runs a task detached and keeps its outcome, so a test can advance virtual time while the task
// waits and then look at what it returned or threw.
template <typename T>
struct TaskOutcome {
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
std::shared_ptr<TaskOutcome<T>> launch(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    [](QCoro::Task<T> t, std::shared_ptr<TaskOutcome<T>> out) -> QCoro::Task<> {
        try {
            out->value = co_await std::move(t);
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

inline std::shared_ptr<TaskOutcome<bool>> launch(QCoro::Task<> task) {
    auto outcome = std::make_shared<TaskOutcome<bool>>();
    [](QCoro::Task<> t, std::shared_ptr<TaskOutcome<bool>> out) -> QCoro::Task<> {
        try {
            co_await std::move(t);
            out->value = true;
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
    }(std::move(task), outcome);
    return outcome;
}

// Runs the event loop until the task has ended (for tests against real sockets).
template <typename T>
auto runToEnd(QCoro::Task<T> task) {
    auto outcome = launch(std::move(task));
    while (!outcome->done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return outcome;
}
