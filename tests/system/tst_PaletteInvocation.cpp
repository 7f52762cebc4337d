#include "State/AppState.h"
#include "Services/Local/HotkeyService.h"
#include "Services/Local/LaunchAtLoginService.h"
#include "support/TargetProcess.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace {
// Key strokes from a process of its own, through XTest like a user's.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}
} // namespace

// The process's own state over the real services on the harness's desktop: it starts, and a
// palette invocation over a field of a real target application resolves that field and inserts
// into it.
class tst_PaletteInvocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sharedStateStartsOnTheDesktop();
    void invocationResolvesAndInsertsIntoFocusedField_data();
    void invocationResolvesAndInsertsIntoFocusedField();

private:
    int presented = 0;
    int dismissed = 0;
};

void tst_PaletteInvocation::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
}

void tst_PaletteInvocation::sharedStateStartsOnTheDesktop() {
    AppState& state = AppState::shared();
    QCOMPARE(&AppState::shared(), &state);
    // One hot key for the process: the hub's service is the one the composition root made.
    QCOMPARE(&state.hotkeyService(), static_cast<HotkeyRegistering*>(&HotkeyService::shared()));
    state.presentPaletteAction = [this] { ++presented; };
    state.dismissPaletteAction = [this] { ++dismissed; };

    // The bootstrap ran: configuration message, focus tracking, permissions, the corrected
    // launch-at-login preference.
    QCOMPARE(state.firebaseBootstrap().statusMessage, FirebaseBootstrap::message(state.configuration()));
    QCOMPARE(state.configurationIssue(), state.firebaseBootstrap().statusMessage);
    QVERIFY(state.isFocusTrackingInstalled());
    QVERIFY2(state.permissions().accessibilityGranted(), "the harness turns the accessibility interface on");
    QCOMPARE(state.preferences().launchAtLoginEnabled(), state.launchAtLoginService().isEnabled());
    // A shortcut the desktop refused is reported, never silently lost.
    if (!HotkeyService::shared().isRegistered()) {
        QVERIFY(state.lastInsertionResult());
        QCOMPARE(state.lastInsertionResult()->message, AppState::shortcutInUseMessage(state.preferences().preferredShortcut()));
    }

    // The session restore runs in the event loop; the fresh home holds no session.
    QTest::qWait(300);
    QVERIFY(!state.authService().signedInUser().get());
    QCOMPARE(state.preferences().lastSignedInUserID(), std::nullopt);
    QVERIFY(state.libraryStore().currentPrompts().isEmpty());
    QCOMPARE(presented, 0);
}

void tst_PaletteInvocation::invocationResolvesAndInsertsIntoFocusedField_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("byHotkey");
    QTest::newRow("line edit") << "line" << "AXTextField" << false;
    QTest::newRow("plain-text edit") << "plain" << "AXTextArea" << false;
    QTest::newRow("line edit, by the hot key") << "line" << "AXTextField" << true;
}

void tst_PaletteInvocation::invocationResolvesAndInsertsIntoFocusedField() {
    QFETCH(QString, widget);
    QFETCH(QString, role);
    QFETCH(bool, byHotkey);
    AppState& state = AppState::shared();
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Palette Target"));
    QVERIFY(app.isReady());
    app.set(widget, QStringLiteral("Dear team, "));
    app.focus(widget);

    // The focus event reaches the accessibility bus a moment after the window is active.
    const int presentedBefore = presented;
    QDeadlineTimer deadline(8000);
    std::shared_ptr<FocusedTarget> target;
    while (!deadline.hasExpired()) {
        state.pickerAutoFocusSearch = true;
        state.handlePaletteInvocation(true);
        target = state.focusedTarget();
        if (target && target->pid == app.pid() && target->role == role) break;
        QTest::qWait(50);
    }
    QVERIFY(target);
    if (byHotkey) {
        // The default shortcut, registered at start-up, reaches the invocation on its own.
        QVERIFY2(HotkeyService::shared().isRegistered(), "the desktop refused the default shortcut");
        state.focusedTarget = std::shared_ptr<FocusedTarget>();
        state.pickerAutoFocusSearch = false;
        const int before = presented;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")}));
        QTRY_VERIFY_WITH_TIMEOUT(presented > before, 5000);
        QVERIFY(state.pickerAutoFocusSearch());
        target = state.focusedTarget();
        QVERIFY(target);
    }
    QCOMPARE(target->pid, app.pid());
    QCOMPARE(target->role, std::optional<QString>(role));
    QVERIFY(presented > presentedBefore);
    QVERIFY(state.palettePresented());
    QVERIFY(!state.lastInsertionResult());
    QCOMPARE(state.query(), QString());

    const PromptItem prompt{QStringLiteral("e2e-") + widget, QStringLiteral("Greeting"), QStringLiteral("thanks for the review."),
                            QStringLiteral("c1"), 0, std::nullopt};
    const int dismissedBefore = dismissed;
    state.use(prompt);
    QVERIFY(!state.lastInsertionResult()); // the delivery runs after the call returned
    QTRY_VERIFY_WITH_TIMEOUT(state.lastInsertionResult().has_value(), 5000);

    const InsertionResult result = *state.lastInsertionResult();
    QVERIFY2(result.succeeded, qPrintable(result.message));
    QCOMPARE(result.method, std::optional(InsertionMethod::accessibility));
    QCOMPARE(result.message, QStringLiteral("Prompt inserted with Accessibility."));
    QCOMPARE(app.get(widget).first, QStringLiteral("Dear team, thanks for the review."));
    QVERIFY(!state.insertionRecovery());
    QCOMPARE(dismissed, dismissedBefore + 1);
    QVERIFY(!state.palettePresented());
    QCOMPARE(state.recents().recentIDs().value(0), prompt.id);
}

QTEST_MAIN(tst_PaletteInvocation)
#include "tst_PaletteInvocation.moc"
