#include "Utilities/VirtualTime.h"

#include <QCoreApplication>
#include <QCoroSignal>

struct VirtualTime::Waiter : QObject {
    Q_OBJECT
public:
    Q_SIGNAL void fired();
};

VirtualTime::VirtualTime(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualTime::now() const { return m_start.addMSecs(m_elapsed.count()); }

std::chrono::steady_clock::time_point VirtualTime::monotonicNow() const {
    return std::chrono::steady_clock::time_point(std::chrono::hours(1000) + m_elapsed);
}

QCoro::Task<> VirtualTime::sleep(std::chrono::milliseconds duration) {
    auto waiter = std::make_shared<Waiter>();
    m_waiters.emplace(std::make_pair(m_elapsed + std::max(duration, std::chrono::milliseconds(0)), m_sequence++), waiter);
    co_await qCoro(waiter.get(), &Waiter::fired);
}

void VirtualTime::advance(std::chrono::milliseconds step) {
    const auto target = m_elapsed + step;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    while (!m_waiters.empty() && m_waiters.begin()->first.first <= target) {
        auto node = m_waiters.extract(m_waiters.begin());
        m_elapsed = node.key().first;
        Q_EMIT node.mapped()->fired();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    m_elapsed = target;
}

#include "VirtualTime.moc"
