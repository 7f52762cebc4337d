#include "Utilities/Clock.h"
#include "Utilities/Sleeper.h"

#include <QCoroTimer>
#include <QTimer>

std::shared_ptr<Clock> Clock::system() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

std::shared_ptr<Sleeper> Sleeper::system() {
    static const auto sleeper = std::make_shared<TimerSleeper>();
    return sleeper;
}

QCoro::Task<> TimerSleeper::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}
