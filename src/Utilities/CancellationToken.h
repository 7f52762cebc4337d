#pragma once

#include <memory>

// Cooperative cancellation: the task checks isCancelled() after each co_await.
class CancellationToken {
public:
    void cancel() const { *m_cancelled = true; }
    bool isCancelled() const { return *m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
};
