#pragma once

#include <QCoroTask>

#include <chrono>
#include <memory>

// Suspends a task for a while without blocking the event loop. Injected so tests run in
// virtual time.
class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual QCoro::Task<> sleep(std::chrono::milliseconds duration) = 0;

    // The process-wide real sleeper (a single-shot timer on the event loop).
    static std::shared_ptr<Sleeper> system();
};
