/*
 * Holds the one real clock, created on first use and shared afterwards.
 */
#include "Utilities/Clock.h"

#include "Utilities/SystemClock.h"

std::shared_ptr<Clock> Clock::system() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}
