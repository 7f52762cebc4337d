#include "Services/Local/PermissionsService.h"

#include "Utilities/MainTask.h"

#include <QCoroSignal>
#include <QPointer>

namespace {
// One wait of a series: ends when the sleep ends or, queued, when the series is cancelled.
class Wake final : public QObject {
    Q_OBJECT
public:
    bool done() const { return m_done; }
    void fire() {
        if (m_done) return;
        m_done = true;
        Q_EMIT woke();
    }
Q_SIGNALS:
    void woke();

private:
    bool m_done = false;
};
} // namespace

struct PermissionsService::Series {
    bool cancelled = false;
    std::shared_ptr<Wake> wake;

    void cancel() {
        cancelled = true;
        if (auto current = wake) {
            // The cut-short sleep ends once the current call has returned, not inside it.
            QMetaObject::invokeMethod(current.get(), [current] { current->fire(); }, Qt::QueuedConnection);
        }
    }
};

PermissionsService::PermissionsService(std::shared_ptr<AccessibilityTrust> accessibility,
                                       std::shared_ptr<EventPostingAccess> eventPosting, std::shared_ptr<Sleeper> sleeper)
    : m_accessibility(std::move(accessibility)), m_eventPosting(std::move(eventPosting)), m_sleeper(std::move(sleeper)) {
    refresh();
}

void PermissionsService::refresh() {
    accessibilityGranted = m_accessibility->isProcessTrusted();
    postEventGranted = m_eventPosting->preflight();
}

void PermissionsService::requestAccessibility() {
    m_accessibility->requestTrust();
    refresh();
    scheduleFollowUpRefreshes();
}

void PermissionsService::requestPostEventAccess() { m_eventPosting->request(); }

void PermissionsService::scheduleFollowUpRefreshes() {
    if (m_followUpSeries) m_followUpSeries->cancel();
    auto series = std::make_shared<Series>();
    m_followUpSeries = series;
    QPointer<PermissionsService> self(this);
    auto sleeper = m_sleeper;
    // Not tied to this object's life: the series holds the service weakly and only stops
    // re-checking once it is gone.
    startMainTask(nullptr, [self, series, sleeper]() { return runFollowUpSeries(self, series, sleeper); });
}

QCoro::Task<> PermissionsService::runFollowUpSeries(QPointer<PermissionsService> service, std::shared_ptr<Series> series,
                                                    std::shared_ptr<Sleeper> sleeper) {
    for (const auto wait : PermissionsService::followUpWaits) {
        if (series->cancelled) co_return;
        auto wake = std::make_shared<Wake>();
        series->wake = wake;
        sleeper->sleep(wait).then([wake] { wake->fire(); });
        if (!wake->done()) co_await qCoro(wake.get(), &Wake::woke);
        series->wake.reset();
        if (service) service->refresh();
    }
}

#include "PermissionsService.moc"
