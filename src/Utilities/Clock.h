#pragma once

#include <QDateTime>

#include <chrono>
#include <memory>

// Wall-clock time for stored dates and a monotonic clock for ages. Injected so tests run in
// virtual time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;

    // The process-wide real clock.
    static std::shared_ptr<Clock> system();
};
