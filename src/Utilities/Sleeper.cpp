/*
 * Creates the shared timer sleeper on the first call and keeps it.
 */
#include "Utilities/Sleeper.h"

#include "Utilities/TimerSleeper.h"

std::shared_ptr<Sleeper> Sleeper::system() {
    static const auto sleeper = std::make_shared<TimerSleeper>();
    return sleeper;
}
