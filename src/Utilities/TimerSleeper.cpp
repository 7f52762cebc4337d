/*
 * Suspends the caller on a timer that lives in the coroutine frame until it fires.
 */
#include "Utilities/TimerSleeper.h"

#include <QCoroTimer>
#include <QTimer>

QCoro::Task<> TimerSleeper::sleep(std::chrono::milliseconds duration) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}
