#pragma once

#include "Utilities/Worker.h"

#include <atomic>

// The real worker: Qt's global thread pool.
class ThreadPoolWorker final : public Worker {
public:
    QCoro::Task<> run(std::function<void()> job) override;
    // Jobs started whose tasks have not resumed yet (virtual time waits for them).
    static int outstanding() { return s_outstanding.load(); }

private:
    static inline std::atomic<int> s_outstanding{0};
};
