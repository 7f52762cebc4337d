#pragma once

#include "Utilities/Sleeper.h"

// The real sleeper: a single-shot precise timer on the event loop.
class TimerSleeper final : public Sleeper {
public:
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;
};
