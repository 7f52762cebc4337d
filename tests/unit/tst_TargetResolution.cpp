/*
 * Drives the application state through AppStateFixture and checks which target an invocation of
 * the palette settles on. Fakes stand in for live focus, the frontmost application, accessibility
 * trust, input events and the hot key, and time moves only when a test advances it. State is built
 * up first, by an invocation or by a focus event followed by its delay; then the fakes are changed
 * and the next invocation shows which source won. Targets are shared pointers compared by
 * identity, so two targets in the same application can still be told apart.
 */
#include "support/AppStateFixture.h"

#include <QTest>

// Palette invocation, the resolution chain and focus tracking, in virtual time.
class tst_TargetResolution : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolutionChain_data();
    void resolutionChain();
    void rememberedTargetFreshness_data();
    void rememberedTargetFreshness();
    void ageIsMeasuredOnTheMonotonicClock();
    void invocationClearsAndPresentsLast();
    void invocationWithoutCachedTargetsUsesOnlyLiveFocus();
    void hotKeyPressFocusesSearchAndInvokes();
    void inputReleaseCapturesAfter80ms();
    void activationRemembersFrontmostAndCapturesAfter140ms();
    void burstOfReleasesCapturesOncePerEvent();
    void trackingWithoutMonitorKeepsObserver();
    void captureAfterStateIsGoneDoesNothing();
    void targetWithoutApplicationClearsLastApplication();
};

namespace {
// Who owns the live focus: nobody, another application, or the picker itself, recognised by
// process id or by bundle id alone.
enum class Live { none, external, ownByPID, ownByBundle };
// Whether a focused element can be found inside the last external application.
enum class InApp { none, focused };
} // namespace
// Lets the enums serve as test data columns. The macro has to be used at global scope, hence
// outside the namespace above.
Q_DECLARE_METATYPE(Live)
Q_DECLARE_METATYPE(InApp)

void tst_TargetResolution::resolutionChain_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<Live>("live");
    QTest::addColumn<bool>("lastAppRunning");
    QTest::addColumn<InApp>("inApp");
    QTest::addColumn<QString>("expected"); // "live", "inApp", "fallback", "remembered", "none"

    // Every later source is available too, so this row shows that live focus outside the picker
    // wins.
    QTest::newRow("live focus elsewhere") << true << Live::external << true << InApp::focused << "live";
    // The picker's own focus must be passed over, so the search moves on to the last application.
    QTest::newRow("own window by pid: focus inside last app") << true << Live::ownByPID << true << InApp::focused << "inApp";
    QTest::newRow("own window by bundle id: focus inside last app")
        << true << Live::ownByBundle << true << InApp::focused << "inApp";
    // The last application is running but has no focused element, so a target for the application
    // as a whole is used.
    QTest::newRow("no focus inside last app: its application target")
        << true << Live::none << true << InApp::none << "fallback";
    // The remembered target is only 10 s old, but it belongs to the application that has quit, so
    // it is refused as well.
    QTest::newRow("last app quit: remembered target is of that app") << true << Live::none << false << InApp::none << "none";
    // Live focus and focus inside the application are both on offer, yet neither may be used
    // without accessibility.
    QTest::newRow("no accessibility: remembered target") << false << Live::external << true << InApp::focused << "remembered";
}

void tst_TargetResolution::resolutionChain() {
    QFETCH(bool, accessibility);
    QFETCH(Live, live);
    QFETCH(bool, lastAppRunning);
    QFETCH(InApp, inApp);
    QFETCH(QString, expected);

    AppStateFixture f;
    auto& state = f.make();
    // A target remembered 10 s ago in the editor.
    f.focus->liveFocus = f.focus->makeTarget(f.editor);
    // This first invocation fills the memory: the editor's target becomes the last external
    // target, and the row's conditions are applied only afterwards.
    state.handlePaletteInvocation(true);
    const auto remembered = state.lastExternalFocusedTarget();
    QVERIFY(remembered);
    // Ten seconds is well inside the 30 s limit, so age is not what decides any row here.
    f.advance(10'000);

    f.trust->trusted = accessibility;
    auto browser = std::make_shared<FakeRunningApplication>(5000, QStringLiteral("org.example.Browser"), std::nullopt);
    // Its process id differs from that of f.self, so only the bundle id can mark it as the
    // picker's own.
    auto otherSelf = std::make_shared<FakeRunningApplication>(777, QStringLiteral("Kestavine"), std::nullopt);
    std::shared_ptr<FocusedTarget> liveTarget;
    switch (live) {
    case Live::none: break;
    case Live::external: liveTarget = f.focus->makeTarget(browser); break;
    case Live::ownByPID: liveTarget = f.focus->makeTarget(f.self); break;
    case Live::ownByBundle: liveTarget = f.focus->makeTarget(otherSelf); break;
    }
    f.focus->liveFocus = liveTarget;
    // A new object for the same editor, so the checks can tell it from the remembered target.
    const auto inAppTarget = f.focus->makeTarget(f.editor);
    if (inApp == InApp::focused) f.focus->focusInApplication.insert(f.editor->processIdentifier(), inAppTarget);
    // The remembered target refers to this same application object, so quitting affects both the
    // last application and the memory.
    f.editor->terminated = !lastAppRunning;
    f.workspace->frontmost = f.self; // the picker's own application is frontmost

    state.handlePaletteInvocation(true);
    const auto target = state.focusedTarget();
    if (expected == QLatin1String("live")) {
        // A live target also replaces both memories, the target and its application.
        QCOMPARE(target, liveTarget);
        QCOMPARE(state.lastExternalFocusedTarget(), liveTarget);
        QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(browser));
    } else if (expected == QLatin1String("inApp")) {
        QCOMPARE(target, inAppTarget);
        // A focused element found inside the application is remembered, unlike the application
        // target in the next branch.
        QCOMPARE(state.lastExternalFocusedTarget(), inAppTarget);
    } else if (expected == QLatin1String("fallback")) {
        QVERIFY(target);
        // The fake keeps the last application target it made, which proves that the result came
        // from that step.
        QCOMPARE(target, f.focus->lastFallback);
        QCOMPARE(target->role, std::optional<QString>(QStringLiteral("AXApplication")));
        // The application target is neither checked nor remembered.
        QCOMPARE(state.lastExternalFocusedTarget(), remembered);
    } else if (expected == QLatin1String("remembered")) {
        QCOMPARE(target, remembered);
        // The single capture is the one made by the first invocation, before trust was withdrawn.
        QCOMPARE(f.focus->liveCaptures, 1); // no capture without accessibility
    } else {
        QVERIFY(!target);
    }
}

// Covers both sides of the 30 s limit and what a quit application does to a target that is still
// fresh.
void tst_TargetResolution::rememberedTargetFreshness_data() {
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<bool>("withApplication");
    QTest::addColumn<bool>("terminated");
    QTest::addColumn<bool>("returned");
    // The limit is inclusive: a target aged exactly 30,000 ms is still used, and one more
    // millisecond makes it too old.
    QTest::newRow("exactly 30 s") << 30'000 << true << false << true;
    QTest::newRow("30.001 s") << 30'001 << true << false << false;
    QTest::newRow("fresh, application quit") << 1'000 << true << true << false;
    // The application is marked as terminated, but the target holds no reference to it, so only
    // the age counts.
    QTest::newRow("fresh, no application reference") << 1'000 << false << true << true;
}

void tst_TargetResolution::rememberedTargetFreshness() {
    QFETCH(int, ageMs);
    QFETCH(bool, withApplication);
    QFETCH(bool, terminated);
    QFETCH(bool, returned);

    AppStateFixture f;
    auto& state = f.make();
    auto application = std::make_shared<FakeRunningApplication>(6000, QStringLiteral("org.example.Notes"), std::nullopt);
    auto captured = f.focus->makeTarget(withApplication ? application : nullptr);
    f.focus->liveFocus = captured;
    // Fills the memory through the input-release path, whose capture runs 80 ms later.
    f.focusEvents->releaseInput();
    f.advance(80);
    QCOMPARE(state.lastExternalFocusedTarget(), captured);

    // With live focus gone and trust withdrawn, the remembered target is the only source left.
    f.focus->liveFocus.reset();
    f.trust->trusted = false;
    application->terminated = terminated;
    // For the 30 s row this advances 29,920 ms, which together with the 80 ms above makes exactly
    // 30,000.
    f.advance(ageMs - 80); // stamped when made, 80 ms before the capture ran
    state.handlePaletteInvocation(true);
    QCOMPARE(state.focusedTarget(), returned ? captured : nullptr);
}

void tst_TargetResolution::ageIsMeasuredOnTheMonotonicClock() {
    AppStateFixture f;
    auto& state = f.make();
    // Captured "now" by the wall clock, but 31 s ago by the monotonic one (the wall clock was
    // set back meanwhile): too old.
    auto stale = std::make_shared<FocusedTarget>(6000, std::nullopt, std::nullopt, nullptr, nullptr, std::nullopt,
                                                 std::nullopt, f.time->now(),
                                                 f.time->monotonicNow() - std::chrono::seconds(31));
    f.focus->liveFocus = stale;
    f.focusEvents->releaseInput();
    f.advance(80);
    // The capture accepts the target despite its age; the limit is applied when an invocation
    // wants to use it.
    QCOMPARE(state.lastExternalFocusedTarget(), stale);
    f.focus->liveFocus.reset();
    f.trust->trusted = false;
    state.handlePaletteInvocation(true);
    // By now the target is 31.08 s old on the monotonic clock but only 80 ms on the wall clock, so
    // using the wrong clock would let it through.
    QVERIFY(!state.focusedTarget());
}

// The action that shows the palette must run after the old state is cleared and the new target is
// set, or the palette would open with leftovers.
void tst_TargetResolution::invocationClearsAndPresentsLast() {
    AppStateFixture f;
    auto& state = f.make();
    f.focus->liveFocus = f.focus->makeTarget(f.editor);
    state.query = QStringLiteral("mail");
    state.selectedCategoryID = QStringLiteral("c1");
    state.selectedPromptID = QStringLiteral("p1");
    state.activeVariablePrompt = PromptItem{QStringLiteral("p1"), QStringLiteral("t"), QStringLiteral("{{a}}"), {}, 0, {}};
    state.variableValues = QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("x")}};
    state.lastInsertionResult = InsertionResult{true, InsertionMethod::copiedOnly, QStringLiteral("m"), std::nullopt};
    state.insertionRecovery = InsertionRecovery{};
    state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};
    state.pickerAutoFocusSearch = false;
    // Trust may already have been read during setup, so the check below counts from here.
    const int refreshes = f.trust->reads;

    // Starts as false so that the test also fails if the action is never called.
    bool clearedWhenPresented = false;
    // Looks at the state from inside the action, since a check made after the invocation could not
    // show the order of the steps.
    state.presentPaletteAction = [&] {
        clearedWhenPresented = state.query().isEmpty() && !state.activeVariablePrompt() &&
                               state.variableValues().isEmpty() && !state.lastInsertionResult() &&
                               !state.insertionRecovery() && !state.shareConfirmation() && state.palettePresented() &&
                               state.focusedTarget();
    };
    state.handlePaletteInvocation(true);
    QVERIFY(clearedWhenPresented);
    // Trust is read again on an invocation, exactly once.
    QCOMPARE(f.trust->reads, refreshes + 1);
    // Not touched by an invocation.
    QCOMPARE(state.selectedCategoryID(), std::optional<QString>(QStringLiteral("c1")));
    QCOMPARE(state.selectedPromptID(), std::optional<QString>(QStringLiteral("p1")));
    // An invocation leaves this flag as it was; setting it is the hot key's part, tested further
    // down.
    QVERIFY(!state.pickerAutoFocusSearch());

    state.dismissPalette();
    QVERIFY(!state.palettePresented());
    QCOMPARE(f.dismissed, 1);
}

// With false as the argument, the frontmost editor must not be used even though a focused element
// is waiting in it. The count of zero shows that the application was not even asked.
void tst_TargetResolution::invocationWithoutCachedTargetsUsesOnlyLiveFocus() {
    AppStateFixture f;
    auto& state = f.make();
    f.workspace->frontmost = f.editor;
    f.focus->focusInApplication.insert(f.editor->processIdentifier(), f.focus->makeTarget(f.editor));
    state.handlePaletteInvocation(false);
    QVERIFY(!state.focusedTarget());
    QCOMPARE(f.focus->applicationCaptures, 0);
}

void tst_TargetResolution::hotKeyPressFocusesSearchAndInvokes() {
    AppStateFixture f;
    auto& state = f.make();
    // Set to false first, so that the true seen at the end can only come from the press.
    state.pickerAutoFocusSearch = false;
    f.workspace->frontmost = f.editor;
    f.trust->trusted = false;
    f.hotkey->press();
    QCOMPARE(f.presented, 0); // in a task, after the handler returns
    f.settle();
    QCOMPARE(f.presented, 1);
    QVERIFY(state.pickerAutoFocusSearch());
    // The frontmost application is remembered before the target is resolved.
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(f.editor));
}

// Checks both sides of the delay: nothing is remembered at 79 ms, and at 80 ms the capture stores
// the target together with its application.
void tst_TargetResolution::inputReleaseCapturesAfter80ms() {
    AppStateFixture f;
    auto& state = f.make();
    auto target = f.focus->makeTarget(f.editor);
    f.focus->liveFocus = target;
    f.focusEvents->releaseInput();
    f.advance(79);
    QVERIFY(!state.lastExternalFocusedTarget());
    f.advance(1);
    QCOMPARE(state.lastExternalFocusedTarget(), target);
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(f.editor));
}

// An activation has two effects at different times: the frontmost application is remembered as
// soon as pending tasks run, and the focus is captured 140 ms later.
void tst_TargetResolution::activationRemembersFrontmostAndCapturesAfter140ms() {
    AppStateFixture f;
    auto& state = f.make();
    auto browser = std::make_shared<FakeRunningApplication>(5000, QStringLiteral("org.example.Browser"), std::nullopt);
    f.workspace->frontmost = browser;
    f.focus->liveFocus = f.focus->makeTarget(f.self); // our own panel has the focus
    f.focusEvents->activate();
    f.settle();
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(browser));
    // Counted after settling, so the checks below see only the delayed capture.
    const int captures = f.focus->liveCaptures;
    f.advance(139);
    QCOMPARE(f.focus->liveCaptures, captures);
    f.advance(1);
    // The count shows that the capture did run, so the empty memory below is due to the target
    // being refused.
    QCOMPARE(f.focus->liveCaptures, captures + 1);
    // The own target was rejected; the frontmost application stays the memory.
    QVERIFY(!state.lastExternalFocusedTarget());

    // Our own application coming to the front is never remembered.
    f.workspace->frontmost = f.self;
    f.focusEvents->activate();
    // Waits out the full delay, so neither the immediate step nor the capture may replace the
    // browser.
    f.advance(140);
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(browser));
}

// Releases are not merged: each one starts its own 80 ms wait, even while earlier waits are still
// running.
void tst_TargetResolution::burstOfReleasesCapturesOncePerEvent() {
    AppStateFixture f;
    f.make();
    const int before = f.focus->liveCaptures;
    for (int i = 0; i < 10; ++i) {
        f.focusEvents->releaseInput();
        f.advance(5);
    }
    // The releases fall at 0, 5, up to 45 ms, so their captures are due from 80 to 125 ms. The
    // loop ends at 50 ms, and 80 more reach 130, past the last one.
    f.advance(80);
    QCOMPARE(f.focus->liveCaptures, before + 10);
}

void tst_TargetResolution::trackingWithoutMonitorKeepsObserver() {
    AppStateFixture f;
    // Has to be set before make(), which builds the state that installs the tracking.
    f.focusEvents->monitorAvailable = false;
    auto& state = f.make();
    // Tracking still counts as installed without the input monitor, because activations are still
    // observed, as the rest of the test shows.
    QVERIFY(state.isFocusTrackingInstalled());
    f.workspace->frontmost = f.editor;
    f.focusEvents->activate();
    f.settle();
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(f.editor));
}

void tst_TargetResolution::captureAfterStateIsGoneDoesNothing() {
    AppStateFixture f;
    f.make();
    f.focusEvents->releaseInput();
    // Lets the release handler start its wait, so that the state is destroyed while a capture is
    // pending.
    f.settle();
    f.state.reset();
    const int captures = f.focus->liveCaptures;
    // Well past the 80 ms at which the capture was due.
    f.advance(200);
    QCOMPARE(f.focus->liveCaptures, captures);
    // A press of a hot key registered by a state that is gone does nothing either.
    f.hotkey->press();
    f.settle();
    QCOMPARE(f.presented, 0);
}

void tst_TargetResolution::targetWithoutApplicationClearsLastApplication() {
    AppStateFixture f;
    auto& state = f.make();
    f.workspace->frontmost = f.editor;
    // There is no live focus yet, so the editor is remembered only because it is frontmost.
    state.handlePaletteInvocation(true);
    QVERIFY(state.lastExternalApplication());
    f.focus->liveFocus = f.focus->makeTarget(nullptr);
    // Without a frontmost application, nothing can fill the memory again during the next
    // invocation, so the effect of the target without an application can be seen.
    f.workspace->frontmost.reset();
    state.handlePaletteInvocation(true);
    // The editor must not stay behind as the last application once the focus belongs to a target
    // that names none.
    QVERIFY(!state.lastExternalApplication());
}

QTEST_GUILESS_MAIN(tst_TargetResolution)
#include "tst_TargetResolution.moc"
