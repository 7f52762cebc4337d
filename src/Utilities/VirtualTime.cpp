#include "Utilities/VirtualTime.h"

#include "Utilities/ThreadPoolWorker.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QThread>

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

namespace {
// The pending work of the event loop, and the jobs on worker threads with what they start when
// they are done: in virtual time no real time passes, so work on a thread ends before time moves.
void runPendingWork() {
    do {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (ThreadPoolWorker::outstanding() > 0) QThread::usleep(50);
    } while (ThreadPoolWorker::outstanding() > 0);
}
} // namespace

void VirtualTime::advance(std::chrono::milliseconds step) {
    const auto target = m_elapsed + step;
    runPendingWork();
    while (!m_waiters.empty() && m_waiters.begin()->first.first <= target) {
        auto node = m_waiters.extract(m_waiters.begin());
        m_elapsed = node.key().first;
        Q_EMIT node.mapped()->fired();
        runPendingWork();
    }
    m_elapsed = target;
}

#include "VirtualTime.moc"
