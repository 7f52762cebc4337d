/*
 * Checks how the permissions service reads two system permissions, publishes them and re-checks
 * them after a request. Fakes stand in for the system, and a virtual clock that moves just on
 * advance() makes the timing exact. A follow-up series waits 300 ms, then 1, 2 and 5 seconds, so
 * its refreshes fall 300, 1300, 3300 and 8300 ms after it starts. Most tests compare the recorded
 * refresh times with that schedule; the last one uses the real Linux back ends with nothing to
 * connect to.
 */
#include "Services/Local/PermissionsService.h"
#include "System/linux/AtspiAccessibilityTrust.h"
#include "System/linux/XTestEventPostingAccess.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/FakeEventPostingAccess.h"

#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {
// Member order matters. The start time is read from the clock, which must be built before it, and
// the subscription is destroyed before the list its callback writes to and before the service.
struct Fixture {
    std::shared_ptr<FakeAccessibilityTrust> accessibility = std::make_shared<FakeAccessibilityTrust>();
    std::shared_ptr<FakeEventPostingAccess> eventPosting = std::make_shared<FakeEventPostingAccess>();
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::unique_ptr<PermissionsService> service;
    std::chrono::steady_clock::time_point start = time->monotonicNow();
    QList<qint64> refreshTimes;  // ms since start, one per published pair
    Subscription subscription;
    // Subscribing delivers the current value at once. The flag is still false at that moment, so
    // this first delivery is not recorded as a refresh.
    bool armed = false;

    Fixture() {
        service = std::make_unique<PermissionsService>(accessibility, eventPosting, time);
        // One flag is enough to time a refresh, as long as both are published each time;
        // everyRefreshPublishesBothFlags checks that for the other one.
        subscription = service->postEventGranted.subscribe([this](const bool&) {
            if (armed)
                refreshTimes.append(std::chrono::duration_cast<std::chrono::milliseconds>(time->monotonicNow() - start).count());
        });
        armed = true;
    }
};
} // namespace

class tst_PermissionsService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initReadsBothFlags();
    void everyRefreshPublishesBothFlags();
    void requestAccessibilityAsksRefreshesAndStartsASeries();
    void seriesRechecksAfterEachWait();
    void newSeriesCancelsThePrevious();
    void seriesCancelledBeforeItsFirstSleepDoesNotRecheck();
    void seriesPicksUpALateGrant();
    void seriesOutlivingItsServiceStopsQuietly();
    void withoutADisplayOrBusNothingIsGranted();
};

void tst_PermissionsService::initReadsBothFlags() {
    auto accessibility = std::make_shared<FakeAccessibilityTrust>();
    auto eventPosting = std::make_shared<FakeEventPostingAccess>();
    // Set before the service exists, so the true value below can come just from the read in its
    // constructor.
    accessibility->trusted = true;
    PermissionsService service(accessibility, eventPosting, std::make_shared<VirtualTime>());
    QCOMPARE(service.accessibilityGranted(), true);
    QCOMPARE(service.postEventGranted(), false);
    // Construction asks each source exactly once and does not prompt the user.
    QCOMPARE(accessibility->reads, 1);
    QCOMPARE(eventPosting->preflights, 1);
}

void tst_PermissionsService::everyRefreshPublishesBothFlags() {
    Fixture f;
    int accessibilityDeliveries = 0;
    auto sub = f.service->accessibilityGranted.subscribe([&](const bool&) { ++accessibilityDeliveries; });
    // Neither fake changes between the calls, so a service that skipped unchanged values would
    // fail the counts below.
    f.service->refresh();
    f.service->refresh();
    QCOMPARE(accessibilityDeliveries, 3);  // the current value, then one per refresh
    QCOMPARE(f.refreshTimes.size(), 2);
}

void tst_PermissionsService::requestAccessibilityAsksRefreshesAndStartsASeries() {
    Fixture f;
    f.accessibility->trusted = true;  // already granted: still asks
    f.service->requestAccessibility();
    QCOMPARE(f.accessibility->requests, 1);
    // The refresh at 0 belongs to the request itself and happens before the call returns; the
    // series adds the later four.
    QCOMPARE(f.refreshTimes, QList<qint64>{0});
    f.time->advance(10s);
    QCOMPARE(f.refreshTimes, (QList<qint64>{0, 300, 1300, 3300, 8300}));

    f.service->requestPostEventAccess();
    QCOMPARE(f.eventPosting->requests, 1);
}

void tst_PermissionsService::seriesRechecksAfterEachWait() {
    Fixture f;
    f.service->scheduleFollowUpRefreshes();
    QVERIFY(f.refreshTimes.isEmpty());  // returns at once
    // One millisecond short of the first wait.
    f.time->advance(299ms);
    QVERIFY(f.refreshTimes.isEmpty());
    f.time->advance(60s);
    QCOMPARE(f.refreshTimes, (QList<qint64>{300, 1300, 3300, 8300}));
    // The series is finite: after its fourth refresh nothing is left asleep on the clock.
    QCOMPARE(f.time->pendingSleeps(), 0);
}

void tst_PermissionsService::newSeriesCancelsThePrevious() {
    Fixture f;
    f.service->scheduleFollowUpRefreshes();
    f.time->advance(500ms);
    f.service->scheduleFollowUpRefreshes();
    // The first series is in its 1-second wait: it wakes once this call has returned, re-checks
    // and ends; the second runs its own schedule.
    QCOMPARE(f.refreshTimes, QList<qint64>{300});
    f.time->advance(60s);
    // 300 and the wake-up at 500 come from the first series. The second starts at 500 and adds its
    // own offsets: 800, 1800, 3800 and 8800. The first one's refresh due at 1300 is gone.
    QCOMPARE(f.refreshTimes, (QList<qint64>{300, 500, 800, 1800, 3800, 8800}));
}

void tst_PermissionsService::seriesCancelledBeforeItsFirstSleepDoesNotRecheck() {
    Fixture f;
    f.service->scheduleFollowUpRefreshes();
    f.service->scheduleFollowUpRefreshes();
    f.time->advance(60s);
    // Unlike a series cancelled during a wait, one cancelled before it first sleeps leaves no
    // trace: there is no extra entry at 0 and no doubled times.
    QCOMPARE(f.refreshTimes, (QList<qint64>{300, 1300, 3300, 8300}));
}

void tst_PermissionsService::seriesPicksUpALateGrant() {
    Fixture f;
    f.service->requestAccessibility();
    QCOMPARE(f.service->accessibilityGranted(), false);
    f.time->advance(2s);
    f.accessibility->trusted = true;  // the user ticks the box in the settings
    f.eventPosting->granted = true;
    // A changed permission is not noticed by itself; the published flag stays old until the next
    // refresh.
    QCOMPARE(f.service->accessibilityGranted(), false);
    // Moves from 2000 to 3500 ms, past the refresh due at 3300, which picks up both grants.
    f.time->advance(1500ms);
    QCOMPARE(f.service->accessibilityGranted(), true);
    QCOMPARE(f.service->postEventGranted(), true);
    f.time->advance(10s);  // lets the series end before its sleeper goes
}

void tst_PermissionsService::seriesOutlivingItsServiceStopsQuietly() {
    Fixture f;
    f.service->scheduleFollowUpRefreshes();
    // Stops inside the 1-second wait after the first refresh, so the series is asleep when its
    // service goes away.
    f.time->advance(400ms);
    const int reads = f.accessibility->reads;
    f.subscription.cancel();
    // The fixture still holds the fake, so a read made by the leftover series would be counted.
    // The clock then runs past every remaining wait.
    f.service.reset();
    f.time->advance(60s);
    QCOMPARE(f.accessibility->reads, reads);
}

void tst_PermissionsService::withoutADisplayOrBusNothingIsGranted() {
    // The unit tests run on the offscreen platform; the session bus is made unreachable before
    // anything in this process connects to it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kestavine-test-bus");
    AtspiAccessibilityTrust accessibility;
    // Asking for trust with no bus must return normally and leave the process untrusted.
    accessibility.requestTrust();
    QVERIFY(!accessibility.isProcessTrusted());
    XTestEventPostingAccess eventPosting;
    QVERIFY(!eventPosting.request());
    // Uses new back ends and the default clock, to show that the service can be built when neither
    // back end works.
    PermissionsService service(std::make_shared<AtspiAccessibilityTrust>(), std::make_shared<XTestEventPostingAccess>());
    QVERIFY(!service.accessibilityGranted());
    QVERIFY(!service.postEventGranted());
}

QTEST_MAIN(tst_PermissionsService)
#include "tst_PermissionsService.moc"
