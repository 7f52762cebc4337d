#pragma once

#include "Utilities/Clock.h"
#include "Utilities/Sleeper.h"

#include <QObject>

#include <chrono>
#include <map>
#include <memory>

// A clock and sleeper whose time moves only when advance() is called: sleeps end in deadline
// order as time passes them. Used by tests and by benchmarks that must not wait.
class VirtualTime final : public QObject, public Clock, public Sleeper {
    Q_OBJECT
public:
    explicit VirtualTime(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));

    QDateTime now() const override;
    std::chrono::steady_clock::time_point monotonicNow() const override;
    QCoro::Task<> sleep(std::chrono::milliseconds duration) override;

    // Moves time forward by `step`, ending each sleep whose deadline is reached, in order, and
    // running the event loop's pending work (and waiting for the worker jobs it starts) after
    // each so follow-up tasks can start new sleeps.
    void advance(std::chrono::milliseconds step);
    // How many sleeps are waiting.
    int pendingSleeps() const { return static_cast<int>(m_waiters.size()); }

private:
    struct Waiter;
    QDateTime m_start;
    std::chrono::milliseconds m_elapsed{0};
    quint64 m_sequence = 0;
    std::multimap<std::pair<std::chrono::milliseconds, quint64>, std::shared_ptr<Waiter>> m_waiters;
};
