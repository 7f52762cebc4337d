/*
 * Drives the application delegate over a fixture whose clock moves only when a test advances it,
 * and counts reads of the fake trust probe to see when permissions are checked. An activation only
 * queues work, so the tests run the event loop and settle the fixture before they expect a read.
 * They then advance the clock to reach the delayed re-checks.
 */
#include "AppDelegate.h"
#include "KestavineApp.h"
#include "UI/Settings/SettingsView.h"
#include "support/AppStateFixture.h"

#include <QGuiApplication>
#include <QTest>

// The delegate's two callbacks and the settings scene, over a state in virtual time.
class tst_AppDelegate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void launchSetsTheAccessoryPolicy();
    void activationRechecksPermissionsInATask();
    void activationsInQuickSuccessionKeepTheLastSeries();
    void applicationBecomingActiveIsAnActivation();
    void settingsSceneIsBuiltAndNeverShown();
};

void tst_AppDelegate::launchSetsTheAccessoryPolicy() {
    AppStateFixture fixture;
    AppState& state = fixture.make();
    AppDelegate delegate([&state]() -> AppState& { return state; });
    // The flag belongs to the whole process. Forcing it to true first means that only the launch
    // call can make the check below pass.
    QGuiApplication::setQuitOnLastWindowClosed(true);
    delegate.applicationDidFinishLaunching();
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
}

void tst_AppDelegate::activationRechecksPermissionsInATask() {
    AppStateFixture fixture;
    fixture.trust->trusted = false;
    AppState& state = fixture.make();
    fixture.signIn();
    fixture.settle();
    QVERIFY(!state.preferences().onboardingCompleted());
    AppDelegate delegate([&state]() -> AppState& { return state; });

    // Granted meanwhile, as the user does in the desktop's settings.
    fixture.trust->trusted = true;
    // Building the state and signing in may already have read the trust, so later counts are
    // relative to this one.
    const int readsBefore = fixture.trust->reads;
    delegate.applicationDidBecomeActive();
    QCOMPARE(fixture.trust->reads, readsBefore); // nothing yet: the work is a task
    QCoreApplication::processEvents();
    fixture.settle();
    QCOMPARE(fixture.trust->reads, readsBefore + 1);
    QVERIFY(state.permissions().accessibilityGranted());
    QVERIFY(state.preferences().onboardingCompleted());

    // The follow-up series: re-checks 0.3, 1.3, 3.3 and 8.3 seconds on.
    const std::pair<int, int> checks[] = {{299, 0}, {1, 1}, {1000, 2}, {2000, 3}, {5000, 4}, {60000, 4}};
    // The steps add up: 299 ms is just too early, 1 ms more reaches 300, then come 1300, 3300 and
    // 8300 ms. The last 60000 ms show that the series ends after four re-checks. The extra 1 is
    // the read made by the activation itself.
    for (const auto& [ms, expected] : checks) {
        fixture.advance(ms);
        QCOMPARE(fixture.trust->reads, readsBefore + 1 + expected);
    }
}

void tst_AppDelegate::activationsInQuickSuccessionKeepTheLastSeries() {
    AppStateFixture fixture;
    AppState& state = fixture.make();
    AppDelegate delegate([&state]() -> AppState& { return state; });
    delegate.applicationDidBecomeActive();
    QCoreApplication::processEvents();
    fixture.settle();
    fixture.advance(200);
    delegate.applicationDidBecomeActive();
    QCoreApplication::processEvents();
    fixture.settle();
    const int reads = fixture.trust->reads;
    // One series only: 0.3 s after the second activation, not after the first.
    fixture.advance(100);
    // This is 300 ms after the first activation but only 100 ms after the second, so a surviving
    // first series would read here.
    QCOMPARE(fixture.trust->reads, reads);
    fixture.advance(200);
    QCOMPARE(fixture.trust->reads, reads + 1);
    fixture.advance(8000);
    // Now 8300 ms after the second activation: its re-checks at 1.3, 3.3 and 8.3 s bring the count
    // from 1 to 4.
    QCOMPARE(fixture.trust->reads, reads + 4);
}

void tst_AppDelegate::applicationBecomingActiveIsAnActivation() {
    AppStateFixture fixture;
    AppState& state = fixture.make();
    AppDelegate delegate([&state]() -> AppState& { return state; });
    // From here on the test doesn't call the delegate itself; a real change of the application
    // state has to reach it.
    delegate.install();
    const int reads = fixture.trust->reads;
    QWidget window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    QCoreApplication::processEvents();
    fixture.settle();
    // The window system decides how often the state changes, so no exact count is expected.
    QVERIFY(fixture.trust->reads > reads);
}

void tst_AppDelegate::settingsSceneIsBuiltAndNeverShown() {
    AppStateFixture fixture;
    AppState& state = fixture.make();
    std::unique_ptr<QWidget> scene = KestavineApp::makeSettingsScene(state);
    QVERIFY(scene->isWindow());
    QVERIFY(!scene->isVisible());
    QCOMPARE(scene->minimumSize(), QSize(720, 540));
    // QWIDGETSIZE_MAX is Qt's value for no maximum, so the scene can grow freely.
    QCOMPARE(scene->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(scene->findChild<SettingsView*>());
}

QTEST_MAIN(tst_AppDelegate)
#include "tst_AppDelegate.moc"
