#pragma once

#include "Utilities/Clock.h"

// The real clock: UTC wall-clock time and the steady clock.
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::chrono::steady_clock::time_point monotonicNow() const override { return std::chrono::steady_clock::now(); }
};
