/*
 * Inserts text into real Qt and GTK programs on an X11 desktop, then checks the returned result,
 * the text that arrived and, where it matters, the clipboard. One RealDelivery serves the whole
 * run, and the tests share its workspace and accessibility service. A typical test starts a target
 * process, captures its focused widget, changes the scene (focus moves, a process stops or quits,
 * a widget goes away) and then inserts. Tests that stop a process resume it before their final
 * checks, because a failing QCOMPARE returns from the test function at once.
 */
#include "System/linux/X11Pasteboard.h"
#include "System/linux/X11SelectionReader.h"
#include "support/DesktopClipboard.h"
#include "support/RealDelivery.h"
#include "support/TargetProcess.h"

#include <QBuffer>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <QThread>
#include <QTimer>

// QtTest keeps data columns as QVariants, so both enums must be known to the meta-type system
// before addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(TargetProcess::Kind)
Q_DECLARE_METATYPE(InsertionMethod)

namespace {
// One code point outside the Basic Multilingual Plane: two UTF-16 units in a QString but one
// character. Offsets counted in the wrong unit therefore land in a different place in the tests
// below.
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
using DesktopClipboard::offer;
using DesktopClipboard::offerCommand;
DesktopClipboard::Formats userFormats() { return DesktopClipboard::richFormats(); }
// Relies on the PNG being the third entry of richFormats(); reordering that list breaks the
// clipboard check in fallsBackWhenTheTargetQuit().
QByteArray pngBytes() { return userFormats().at(2).second; }
// Keyed by X11 target name, such as UTF8_STRING or image/png. value() on a missing target gives
// empty bytes, so the restore test checks contains() first to tell a missing format from a wrong
// one.
QHash<QByteArray, QByteArray> clipboardTargets() { return DesktopClipboard::served("CLIPBOARD"); }
} // namespace

class tst_Delivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void replacesASelection_data();
    void replacesASelection();
    void insertsAtACaretAfterAnEmoji_data();
    void insertsAtACaretAfterAnEmoji();
    void refusesPasswordFields_data();
    void refusesPasswordFields();
    void refusesANestedGtk4PasswordField_data();
    void refusesANestedGtk4PasswordField();
    void pastesIntoATargetThatLostFocusAndRestoresTheClipboard();
    void leavesACopyMadeDuringThePasteAlone();
    void pastesIntoATerminalWithControlShiftV();
    void fallsBackWhenTheTargetQuit();
    void staysResponsiveWhenTheTargetHangs();
    void pastesIntoAnApplicationWithoutAccessibleText();
    void pastesWhenTheElementDisappeared();
    void staysResponsiveWhenTheClipboardOwnerNeverAnswers();
    void readsAnOwnerQtHasNotHeardOfYetOverItsOwnConnection();

private:
    // Built once in initTestCase() and reused by the tests; its method field is the one setting
    // they change, and init() puts it back.
    std::unique_ptr<RealDelivery> delivery;
    std::shared_ptr<Workspace> workspace;
    std::shared_ptr<AccessibilityService> accessibilityService;

    std::shared_ptr<FocusedTarget> captureIn(TargetProcess& app, const QString& widget);
    bool waitUntilActive(const TargetProcess& app);
    // The pointer is taken by value, so a test that passes its own target keeps it and can still
    // use it after the insertion, as refusesPasswordFields() does.
    InsertionResult insert(const QString& text, std::shared_ptr<FocusedTarget> target) {
        return delivery->insert(text, std::move(target));
    }
};

void tst_Delivery::initTestCase() {
    // A skip raised in initTestCase() skips all the test functions, so none of them runs without
    // the X11 connection they depend on.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    TargetProcess::installDesktopEntries();
    delivery = std::make_unique<RealDelivery>();
    QVERIFY2(delivery->accessibilityConnected(), "the accessibility bus is not reachable");
    workspace = delivery->workspace;
    accessibilityService = delivery->service;
}

// QtTest runs this before each test function and each data row. Tests that set clipboardPaste or
// another method therefore don't affect the next one, and those that set nothing run with hybrid.
void tst_Delivery::init() { delivery->method = InsertionMethod::hybrid; }

// Polls for up to five seconds with qWait(), which keeps this process's event loop turning.
// Returns false on time-out, so callers have to check the result.
bool tst_Delivery::waitUntilActive(const TargetProcess& app) {
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // The first half rejects a null active window, which would otherwise match a process that
        // has no window yet.
        if (workspace->activeWindow() && workspace->activeWindow() == app.window()) return true;
        QTest::qWait(10);
    }
    return false;
}

// Focuses the widget, waits for its window to become active, then polls the accessibility service
// until it reports an element inside that process. The two waits have five seconds each, so a
// failure can take about ten. Returns null on failure; callers check it before dereferencing.
std::shared_ptr<FocusedTarget> tst_Delivery::captureIn(TargetProcess& app, const QString& widget) {
    app.focus(widget);
    if (!waitUntilActive(app)) return nullptr;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        auto target = accessibilityService->captureFocusedTarget();
        // Focus news may lag behind the window change. The pid test rejects an element still
        // reported from the previous application, and the role test rejects an answer that stands
        // for the application as a whole instead of a widget.
        if (target && target->pid == app.pid() && target->role != QLatin1String("AXApplication")) return target;
        QTest::qWait(20);
    }
    return nullptr;
}

// Also supplies the rows for insertsAtACaretAfterAnEmoji(), which ignores the role column.
void tst_Delivery::replacesASelection_data() {
    QTest::addColumn<TargetProcess::Kind>("kind");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("role");
    QTest::newRow("Qt line edit") << TargetProcess::Kind::qt << "line" << "AXTextField";
    QTest::newRow("Qt plain-text edit") << TargetProcess::Kind::qt << "plain" << "AXTextArea";
    QTest::newRow("GTK entry") << TargetProcess::Kind::gtk << "line" << "AXTextField";
}

void tst_Delivery::replacesASelection() {
    QFETCH(TargetProcess::Kind, kind);
    QFETCH(QString, widget);
    QFETCH(QString, role);
    TargetProcess app(kind, QStringLiteral("Selection Target"));
    QVERIFY(app.isReady());
    auto target = captureIn(app, widget);
    QVERIFY(target);
    // Start 9 and length 5 count UTF-16 units: the emoji takes 0 and 1, the space 2, "hello" 3 to
    // 7, the next space 8, and "world" 9 to 13.
    app.set(widget, emoji + QStringLiteral(" hello world"), 9, 5); // "world"
    QCOMPARE(target->role, std::optional<QString>(role));
    QVERIFY(!AccessibilityService::isSecureField(*target));
    const InsertionResult result = insert(QStringLiteral("there ") + emoji, target);
    QCOMPARE(result.message, QStringLiteral("Prompt inserted with Accessibility."));
    // init() chose hybrid, so this proves the accessibility route did the work and not the paste
    // fallback.
    QCOMPARE(result.method, std::optional(InsertionMethod::accessibility));
    const auto [text, caret] = app.get(widget);
    QCOMPARE(text, emoji + QStringLiteral(" hello there ") + emoji);
    // The caret must end behind the inserted text: 2 units for the emoji, 13 for " hello there "
    // and 2 for the last emoji make 17. A count in code points would give 15.
    QCOMPARE(caret, int(text.size()));
}

void tst_Delivery::insertsAtACaretAfterAnEmoji_data() { replacesASelection_data(); }

void tst_Delivery::insertsAtACaretAfterAnEmoji() {
    QFETCH(TargetProcess::Kind, kind);
    QFETCH(QString, widget);
    TargetProcess app(kind, QStringLiteral("Emoji Target"));
    QVERIFY(app.isReady());
    auto target = captureIn(app, widget);
    QVERIFY(target);
    app.set(widget, emoji + QStringLiteral("x") + emoji, 2); // caret right after the first emoji
    // Calls the service directly, so no clipboard fallback can hide a misplaced insertion. Taking
    // offset 2 as two code points would put "ab" behind the "x".
    QVERIFY(accessibilityService->insertText(QStringLiteral("ab"), *target));
    const auto [text, caret] = app.get(widget);
    QCOMPARE(text, emoji + QStringLiteral("abx") + emoji);
    // The caret started at 2 and two units went in, so it ends at 4.
    QCOMPARE(caret, 4);
}

void tst_Delivery::refusesPasswordFields_data() {
    QTest::addColumn<TargetProcess::Kind>("kind");
    QTest::addColumn<InsertionMethod>("preferred");
    // Crosses both toolkits with the full list from allInsertionMethods(), so a newly listed
    // method gets its password rows without a change here.
    for (auto kind : {TargetProcess::Kind::qt, TargetProcess::Kind::gtk}) {
        for (InsertionMethod m : allInsertionMethods())
            QTest::addRow("%s %s", kind == TargetProcess::Kind::qt ? "Qt" : "GTK", qPrintable(rawValue(m))) << kind << m;
    }
}

void tst_Delivery::refusesPasswordFields() {
    QFETCH(TargetProcess::Kind, kind);
    QFETCH(InsertionMethod, preferred);
    TargetProcess app(kind, QStringLiteral("Password Target"));
    QVERIFY(app.isReady());
    auto target = captureIn(app, QStringLiteral("password"));
    QVERIFY(target);
    // Makes sure the field was recognised as secure at capture, so that the refusal below is not
    // down to some other failure.
    QCOMPARE(target->subrole, std::optional<QString>(QStringLiteral("AXSecureTextField")));
    delivery->method = preferred;
    const InsertionResult result = insert(QStringLiteral("secret"), target);
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::secureField));
    // The service has to refuse by itself too, since a caller can reach it without going through
    // the delivery.
    QVERIFY(!accessibilityService->insertText(QStringLiteral("secret"), *target));
    // Gives a key stroke or paste still under way time to arrive before the field is read; reading
    // at once could miss it.
    QTest::qWait(50);
    QCOMPARE(app.get(QStringLiteral("password")).first, QString());
}

void tst_Delivery::refusesANestedGtk4PasswordField_data() {
    QTest::addColumn<bool>("applicationLevel");
    QTest::newRow("captured field") << false;
    // Only the application was captured: the paste's own look at the focus must find the field.
    QTest::newRow("application, checked before the paste") << true;
}

void tst_Delivery::refusesANestedGtk4PasswordField() {
    QFETCH(bool, applicationLevel);
    TargetProcess app(TargetProcess::Kind::gtk4, QStringLiteral("GTK 4 Password Target"));
    QVERIFY(app.isReady());
    app.focus(QStringLiteral("password"));
    QVERIFY(waitUntilActive(app));
    auto application = workspace->frontmostApplication();
    QVERIFY(application);
    std::shared_ptr<FocusedTarget> target;
    QDeadlineTimer deadline(5000);
    // Polls with the application passed in, where captureIn() asks without one. It accepts nothing
    // but the secure field, so a parent element reported first just leads to another try.
    while (!target && !deadline.hasExpired()) {
        // GTK 4 sends no focus events and leaves the field's parents without "showing".
        auto focused = accessibilityService->captureFocusedTarget(application);
        if (focused && focused->subrole == QLatin1String("AXSecureTextField")) target = focused;
        else QTest::qWait(50);
    }
    QVERIFY2(target, "the nested password field was not found");
    // The field has been found by now, so the focus is known to sit in it. This row then swaps in
    // a target that says nothing of the field, leaving the refusal to the check made at paste
    // time.
    if (applicationLevel) target = accessibilityService->applicationFallbackTarget(application);
    delivery->method = InsertionMethod::clipboardPaste;
    const InsertionResult result = insert(QStringLiteral("secret"), target);
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::secureField));
    QTest::qWait(100);
    QCOMPARE(app.get(QStringLiteral("password")).first, QString());
}

void tst_Delivery::pastesIntoATargetThatLostFocusAndRestoresTheClipboard() {
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Paste Target"));
    TargetProcess other(TargetProcess::Kind::gtk, QStringLiteral("Other Window"));
    QVERIFY(app.isReady() && other.isReady());
    auto target = captureIn(app, QStringLiteral("line"));
    QVERIFY(target);
    app.set(QStringLiteral("line"), QStringLiteral("start "));
    // The target itself owns the clipboard here, so the same process both supplies the formats to
    // be saved and receives the paste.
    offer(app, userFormats());
    // Moves the focus to another program after the capture, so the insertion has to bring the
    // target's window back before it can paste.
    other.focus(QStringLiteral("line"));
    QVERIFY(waitUntilActive(other));

    delivery->method = InsertionMethod::clipboardPaste;
    const InsertionResult result = insert(QStringLiteral("pasted ") + emoji, target);
    QCOMPARE(result.message, QStringLiteral("Prompt pasted into Delivery Target."));
    QCOMPARE(workspace->activeWindow(), app.window());
    QCOMPARE(app.get(QStringLiteral("line")).first, QStringLiteral("start pasted ") + emoji);
    // The window that had the focus when the insertion began must not receive the text.
    QCOMPARE(other.get(QStringLiteral("line")).first, QString());

    const auto served = clipboardTargets();
    for (const auto& [format, bytes] : userFormats()) {
        // Plain text is looked up under the X11 target UTF8_STRING, while the other formats keep
        // their own names. Extra targets on the clipboard don't fail the loop.
        const QByteArray name = format == QLatin1String("text/plain") ? "UTF8_STRING" : format.toLatin1();
        QVERIFY2(served.contains(name), name.constData());
        QCOMPARE(served.value(name), bytes);
    }
}

void tst_Delivery::leavesACopyMadeDuringThePasteAlone() {
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Paste Target"));
    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Clipboard Owner"));
    QVERIFY(app.isReady() && owner.isReady());
    auto target = captureIn(app, QStringLiteral("line"));
    QVERIFY(target);
    offer(owner, {{QStringLiteral("text/plain"), "before"}});
    // Forces the paste route, since a direct accessibility write would finish without touching the
    // clipboard and leave nothing to race with.
    delivery->method = InsertionMethod::clipboardPaste;
    // The user copies something after the key stroke, while the paste waits for the target.
    QTimer::singleShot(280, [&] { offer(owner, {{QStringLiteral("text/plain"), "copied meanwhile"}}); });
    const InsertionResult result = insert(QStringLiteral("prompt"), target);
    QTest::qWait(50);
    // Holds for all three outcomes below: putting back the saved "before" must not overwrite a
    // newer copy.
    QCOMPARE(clipboardTargets().value("UTF8_STRING"), QByteArray("copied meanwhile"));
    // The copy may come before the key stroke (then the paste stops rather than paste the user's
    // copy), or before the target asked (then it took the user's copy, not the prompt).
    const QString arrived = app.get(QStringLiteral("line")).first;
    if (result.succeeded)
        QCOMPARE(arrived, QStringLiteral("prompt"));
    else if (result.message == QLatin1String("Delivery Target didn't take the pasted text. Copy instead."))
        QCOMPARE(arrived, QStringLiteral("copied meanwhile"));
    else
        QCOMPARE(result.message, QStringLiteral("Kestavine couldn't put the prompt on the clipboard."));
}

void tst_Delivery::pastesIntoATerminalWithControlShiftV() {
    // Qt's X11 platform plugin takes the instance part of WM_CLASS from RESOURCE_NAME, so an
    // ordinary Qt test window presents itself as a terminal.
    TargetProcess terminal(TargetProcess::Kind::qt, QStringLiteral("Terminal Window"), {QStringLiteral("RESOURCE_NAME=kitty")});
    QVERIFY(terminal.isReady());
    QCOMPARE(workspace->windowClass(terminal.window()).instanceName, QStringLiteral("kitty"));
    auto target = captureIn(terminal, QStringLiteral("line"));
    QVERIFY(target);
    delivery->method = InsertionMethod::clipboardPaste;
    QVERIFY(insert(QStringLiteral("ls"), target).succeeded);
    const QJsonArray keys = terminal.command({{"do", "keys"}}).value(QStringLiteral("keys")).toArray();
    // The whole list is compared, so an additional plain Ctrl+V would fail as well.
    QCOMPARE(keys, QJsonArray{QStringLiteral("Ctrl+Shift+V")});
}

void tst_Delivery::fallsBackWhenTheTargetQuit() {
    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Clipboard Owner"));
    QVERIFY(owner.isReady());
    // A separate process owns the clipboard, so its contents outlive the target and can be checked
    // after the failed insertion.
    offer(owner, userFormats());
    std::shared_ptr<FocusedTarget> target;
    {
        // The inner block limits the process's lifetime; the captured target lives on outside it
        // and refers to an application that is gone.
        TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Quitting Target"));
        QVERIFY(app.isReady());
        target = captureIn(app, QStringLiteral("line"));
        QVERIFY(target);
    }
    LoopWatch watch;
    const InsertionResult result = insert(QStringLiteral("prompt"), target);
    QCOMPARE(result.message, QStringLiteral("Kestavine couldn't reactivate Delivery Target. Copy instead."));
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::appReactivationFailed));
    QVERIFY(watch.longestStallMs() < 1000);
    QCOMPARE(clipboardTargets().value("image/png"), pngBytes());
}

void tst_Delivery::staysResponsiveWhenTheTargetHangs() {
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Hanging Target"));
    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Clipboard Owner"));
    QVERIFY(app.isReady() && owner.isReady());
    auto target = captureIn(app, QStringLiteral("line"));
    QVERIFY(target);
    // The owner is a second process because the target is about to be stopped, and a stopped owner
    // could not hand over its formats for saving or for the check at the end.
    offer(owner, userFormats());
    app.stop();
    LoopWatch watch;
    QElapsedTimer took;
    took.start();
    const InsertionResult result = insert(QStringLiteral("prompt"), target);
    const qint64 elapsed = took.elapsed();
    // Resumed before the first comparison, so that a failing check doesn't leave a stopped process
    // behind.
    app.resume();
    // The accessibility write gives up after one time-out and the paste goes on; the hung target
    // never asks for the text.
    QCOMPARE(result.message, QStringLiteral("Delivery Target didn't take the pasted text. Copy instead."));
    QVERIFY2(watch.longestStallMs() < 1000, qPrintable(QString::number(watch.longestStallMs())));
    QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
    QCOMPARE(clipboardTargets().value("application/x-kestavine-blob"), userFormats().last().second);
}

void tst_Delivery::pastesIntoAnApplicationWithoutAccessibleText() {
    // NO_AT_BRIDGE=1 keeps GTK from connecting to the accessibility bus, so the window works
    // normally but exposes no elements.
    TargetProcess app(TargetProcess::Kind::gtk, QStringLiteral("Silent Target"), {QStringLiteral("NO_AT_BRIDGE=1")});
    QVERIFY(app.isReady());
    app.focus(QStringLiteral("line"));
    QVERIFY(waitUntilActive(app));
    auto application = workspace->frontmostApplication();
    QVERIFY(application);
    QCOMPARE(application->processIdentifier(), app.pid());
    // With nothing to capture, captureIn() would time out with null. The test therefore waits for
    // the window itself and builds the application-level target by hand.
    QVERIFY(!accessibilityService->captureFocusedTarget(application));
    auto target = accessibilityService->applicationFallbackTarget(application);
    const InsertionResult result = insert(QStringLiteral("typed"), target);
    QCOMPARE(result.message, QStringLiteral("Prompt pasted into GTK Target."));
    QCOMPARE(app.get(QStringLiteral("line")).first, QStringLiteral("typed"));
}

void tst_Delivery::pastesWhenTheElementDisappeared() {
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Changing Target"));
    QVERIFY(app.isReady());
    auto target = captureIn(app, QStringLiteral("line"));
    QVERIFY(target);
    // The target captured above now points at a deleted widget. Focus goes to another field of the
    // same window, which is where the pasted text has to land.
    app.command({{"do", "delete"}, {"widget", "line"}});
    app.focus(QStringLiteral("plain"));
    LoopWatch watch;
    const InsertionResult result = insert(QStringLiteral("still here"), target);
    QCOMPARE(result.message, QStringLiteral("Prompt pasted into Delivery Target."));
    QVERIFY(watch.longestStallMs() < 1000);
    QCOMPARE(app.get(QStringLiteral("plain")).first, QStringLiteral("still here"));
}

void tst_Delivery::staysResponsiveWhenTheClipboardOwnerNeverAnswers() {
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Paste Target"));
    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Stuck Owner"));
    QVERIFY(app.isReady() && owner.isReady());
    auto target = captureIn(app, QStringLiteral("line"));
    QVERIFY(target);
    offer(owner, userFormats());
    // Stopped after it has taken the clipboard: it still owns the selection but can't answer
    // requests for the data.
    owner.stop();
    delivery->method = InsertionMethod::clipboardPaste;
    LoopWatch watch;
    QElapsedTimer took;
    took.start();
    const InsertionResult result = insert(QStringLiteral("prompt"), target);
    const qint64 elapsed = took.elapsed();
    owner.resume();
    QCOMPARE(result.message, QStringLiteral("Prompt pasted into Delivery Target."));
    QCOMPARE(app.get(QStringLiteral("line")).first, QStringLiteral("prompt"));
    QVERIFY2(watch.longestStallMs() < 1000, qPrintable(QString::number(watch.longestStallMs())));
    // Tighter than the limit for a hung target, because here the target is healthy and only saving
    // the old clipboard can hold things up.
    QVERIFY2(elapsed < 1500, qPrintable(QString::number(elapsed)));
}

void tst_Delivery::readsAnOwnerQtHasNotHeardOfYetOverItsOwnConnection() {
    X11Pasteboard pasteboard;
    QVERIFY(pasteboard.writeText(Pasteboard::Selection::clipboard, QStringLiteral("ours")));
    X11SelectionReader server;
    // Noted while this process still owns the selection; the loop below detects the handover by a
    // change of this window id.
    const xcb_window_t ours = server.owner("CLIPBOARD");
    TargetProcess owner(TargetProcess::Kind::qt, QStringLiteral("Stuck Owner"));
    QVERIFY(owner.isReady());
    // The owner takes the clipboard while this event loop does not run, so Qt has not handled the
    // notice that this process lost it; then the owner stops answering.
    owner.post(offerCommand(userFormats()));
    // Sleeps with msleep() instead of qWait(), because qWait() would process events and let Qt
    // learn of the lost selection, which is the state this test must avoid.
    QDeadlineTimer deadline(5000);
    while (server.owner("CLIPBOARD") == ours && !deadline.hasExpired()) QThread::msleep(5);
    QVERIFY(server.owner("CLIPBOARD") != ours);
    owner.stop();
    LoopWatch watch;
    // waitFor() runs an event loop until the coroutine ends, so the watch can tell waiting for the
    // silent owner from blocking on it.
    const PasteboardContents contents = QCoro::waitFor(pasteboard.snapshot(Pasteboard::Selection::clipboard));
    const bool holds = pasteboard.holdsWrittenText(Pasteboard::Selection::clipboard, QStringLiteral("ours"));
    const qint64 stall = watch.longestStallMs();
    owner.resume();
    QVERIFY2(stall < 1000, qPrintable(QString::number(stall)));
    // The owner never answered, so the snapshot has nothing to report; in particular it must not
    // return this process's own earlier "ours".
    QVERIFY(contents.isEmpty());
    QVERIFY(!holds);
}

QTEST_MAIN(tst_Delivery)
#include "tst_Delivery.moc"
