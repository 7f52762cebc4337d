#pragma once

#include "System/AccessibilityTrust.h"
#include "System/EventPostingAccess.h"
#include "Utilities/Published.h"
#include "Utilities/Sleeper.h"

#include <QCoroTask>
#include <QPointer>

#include <array>
#include <chrono>
#include <memory>

// Whether the two permissions the system needs are granted: the accessibility interface (to read
// and change other applications' text fields) and keyboard event posting (the paste fallback).
// Nothing notifies us when the user grants one, so a request or an activation of the
// application starts a short series of re-checks.
class PermissionsService final : public ObservableObject {
    Q_OBJECT
public:
    // Waits of the follow-up series; a re-check follows each.
    static constexpr std::array<std::chrono::milliseconds, 4> followUpWaits{
        std::chrono::milliseconds(300), std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
        std::chrono::milliseconds(5000)};

    PermissionsService(std::shared_ptr<AccessibilityTrust> accessibility, std::shared_ptr<EventPostingAccess> eventPosting,
                       std::shared_ptr<Sleeper> sleeper = Sleeper::system());

    Published<bool> accessibilityGranted{this, false};
    Published<bool> postEventGranted{this, false};

    // Reads both flags again and publishes both, also when neither changed.
    void refresh();
    // Asks for accessibility, re-checks and starts a follow-up series.
    void requestAccessibility();
    // Asks for event-posting access; the caller re-checks and starts the series.
    void requestPostEventAccess();
    // Cancels the running series and starts a new one; returns at once.
    void scheduleFollowUpRefreshes();

private:
    struct Series;
    static QCoro::Task<> runFollowUpSeries(QPointer<PermissionsService> service, std::shared_ptr<Series> series,
                                           std::shared_ptr<Sleeper> sleeper);

    std::shared_ptr<AccessibilityTrust> m_accessibility;
    std::shared_ptr<EventPostingAccess> m_eventPosting;
    std::shared_ptr<Sleeper> m_sleeper;
    std::shared_ptr<Series> m_followUpSeries;
};
