#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Cooperative cancellation: the task checks isCancelled() after each co_await.
class CancellationToken {
public:
    void cancel() const { *m_cancelled = true; }
    bool isCancelled() const { return *m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
};

// Starts `work` as a main-thread task after the current call has returned. The task does not
// start if `context` is gone by then. Failures that escape the task end it silently: the
// system publishes outcomes, it never reports them from a detached task.
void startMainTask(QObject* context, std::function<QCoro::Task<>()> work);
