/*
 * Checks how a prompt gets into another application's text field: written through accessibility,
 * pasted with a key stroke, or just copied. A real InsertionService and AccessibilityService run
 * over fake accessibility, workspace, pasteboard and keyboard objects that the fixture shares with
 * them, so a test can set a fault or hook and afterwards read what was done. init builds them anew
 * for every row; a test then picks the method and starts a delivery. Waits end when the test moves
 * virtual time, either through deliver or step by step where something must happen in the middle.
 * The central rule is that a paste borrows the clipboard and gives it back, unless somebody has
 * copied something newer.
 */
#include "Services/Delivery/InsertionService.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeAccessibility.h"
#include "support/FakeKeyStrokes.h"
#include "support/FakePasteboard.h"
#include "support/FakeWorkspace.h"

#include <QTest>

// Make both enums known to the meta-type system, through which the data tables store and fetch
// their columns.
Q_DECLARE_METATYPE(InsertionMethod)
Q_DECLARE_METATYPE(KeyStrokes::PasteStroke)

namespace {
// Turns the returned value into something a test can poll: out stays empty until the delivery is
// finished. The task is taken by value so that it lives in this coroutine while it is suspended;
// out must outlive it.
QCoro::Task<> collect(QCoro::Task<InsertionResult> task, std::optional<InsertionResult>* out) {
    *out = co_await std::move(task);
}

const QString pastedIntoEditor = QStringLiteral("Prompt pasted into Text Editor.");
const QString insertedMessage = QStringLiteral("Prompt inserted with Accessibility.");
const QString secureMessage = QStringLiteral("Password fields are protected. Copy instead if you want to paste manually.");

// Several formats, two of them binary and with zero bytes, so that a restore keeping just the
// text, or cutting data at a zero, does not compare equal. Explicit lengths keep those zero bytes
// in the arrays.
PasteboardContents userClipboard() {
    return PasteboardContents{{{QStringLiteral("text/plain"), "user text"},
                               {QStringLiteral("text/html"), "<b>user</b>"},
                               {QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)},
                               {QStringLiteral("application/x-blob"), QByteArray("\0\1\2\xff", 4)}}};
}
} // namespace

// The fixture holds the same fakes as the service under test, so changes made after init still
// reach it. Qt Test runs init before every test row, which keeps faults and hooks of one row out
// of the next.
class tst_InsertionService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void refusesWithoutTarget_data();
    void refusesWithoutTarget();
    void refusesPasswordFieldsForEveryMethod_data();
    void refusesPasswordFieldsForEveryMethod();
    void followsThePreferredMethod_data();
    void followsThePreferredMethod();
    void restoresTheClipboardAfterPasting();
    void restoresAnEmptyClipboard();
    void reportsEveryPasteFailure_data();
    void reportsEveryPasteFailure();
    void leavesAClipboardTheUserChangedAlone();
    void refusesAPasswordFieldFocusedAfterActivation();
    void choosesThePasteStrokeByWindowClass_data();
    void choosesThePasteStrokeByWindowClass();
    void pastesThePrimarySelectionIntoXterm();
    void runsOverlappingDeliveriesOneAfterTheOther();
    void pastesOnlyIntoTheTargetStillInFront_data();
    void pastesOnlyIntoTheTargetStillInFront();
    void reportsAFailedCopy();
    void fallsBackWhenTheFieldDoesNotShowTheWrite_data();
    void fallsBackWhenTheFieldDoesNotShowTheWrite();
    void restoresOnlyAfterTheTargetTookThePaste_data();
    void restoresOnlyAfterTheTargetTookThePaste();

private:
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeWorkspace> workspace;
    std::shared_ptr<FakePasteboard> pasteboard;
    std::shared_ptr<FakeKeyStrokes> keys;
    std::shared_ptr<VirtualTime> time;
    std::unique_ptr<InsertionService> service;
    std::shared_ptr<FakeRunningApplication> editor;
    std::shared_ptr<FakeAccessibleElement> field;
    // The service asks for these three through callbacks, so a test may change them after init and
    // before it delivers.
    bool accessibilityGranted = true;
    bool postEventGranted = true;
    InsertionMethod method = InsertionMethod::hybrid;

    // Describes a field of the editor as it had the focus before the delivery. It copies the
    // editor's name and identifier at the time of the call, so changes to those must come first. A
    // null element stands for the default field.
    std::shared_ptr<FocusedTarget> target(std::shared_ptr<AccessibleElement> element = nullptr,
                                          std::optional<QString> role = QStringLiteral("AXTextField"),
                                          std::optional<QString> subrole = std::nullopt) {
        return std::make_shared<FocusedTarget>(editor->pid, editor->bundleID, editor->name, editor,
                                               element ? element : field, role, subrole, time->now());
    }
    // Moves virtual time in small steps, so work resumed from the event loop gets its turns.
    void runFor(std::chrono::milliseconds duration) {
        // Rounds up to whole steps of 5 ms: 12 ms becomes three steps, 15 ms in all. A single
        // large jump would give follow-up work no turn between the waits.
        for (auto step = std::chrono::milliseconds(0); step < duration; step += std::chrono::milliseconds(5))
            time->advance(std::chrono::milliseconds(5));
    }
    // Starts a delivery and runs it to its end within one virtual second, which is 200 steps.
    // Tests that need longer waits, or have to act in between, start insert themselves.
    InsertionResult deliver(std::shared_ptr<FocusedTarget> into, const QString& text = QStringLiteral("Hello")) {
        std::optional<InsertionResult> result;
        auto running = collect(service->insert(RenderedPrompt{PromptItem{}, text, {}}, std::move(into)), &result);
        runFor(std::chrono::seconds(1));
        // Fatal and not a test failure, because the function has to return a result and there is
        // none.
        if (!result) qFatal("the delivery did not finish");
        return *result;
    }
};

// Sets up the case where everything works: permissions granted, the editor running and reachable,
// a writable field, and a target that takes the paste. The tests then break one part of it.
void tst_InsertionService::init() {
    accessibility = std::make_shared<FakeAccessibility>();
    workspace = std::make_shared<FakeWorkspace>();
    pasteboard = std::make_shared<FakePasteboard>();
    keys = std::make_shared<FakeKeyStrokes>();
    time = std::make_shared<VirtualTime>();
    editor = std::make_shared<FakeRunningApplication>(4242, QStringLiteral("Editor"), QStringLiteral("Text Editor"));
    workspace->applications.insert(4242, editor);
    // The window that is in front once the editor is activated. Tests that give the target a
    // window class register it under this number.
    workspace->windowAfterActivation = 1;
    field = std::make_shared<FakeAccessibleElement>();
    // The caret stands between the two letters with nothing selected, so inserting "Hello" must
    // give "aHellob". This tells an insertion from appending or replacing.
    field->text = QStringLiteral("ab");
    field->selection = TextRange{1, 0};
    accessibilityGranted = postEventGranted = true;
    method = InsertionMethod::hybrid;
    pasteboard->clipboard = userClipboard();
    // The target asks for the text as soon as the stroke reaches it.
    keys->target = [this](KeyStrokes::PasteStroke stroke) {
        // Shift+Insert reads the primary selection, the other strokes the clipboard. The request
        // carries the active window, since the service tells requests of the target from those of
        // other programs. Without it a paste would count as not taken.
        pasteboard->ask(stroke == KeyStrokes::PasteStroke::shiftInsert ? Pasteboard::Selection::primary
                                                                        : Pasteboard::Selection::clipboard,
                        workspace->active);
    };
    auto services = std::make_shared<AccessibilityService>(accessibility, workspace, time);
    // The permissions and the method are passed as functions, not as values, so the service sees
    // later changes. The lambdas hold this, which is fine as the fixture owns the service.
    service = std::make_unique<InsertionService>(
        InsertionService::Inputs{[this] { return accessibilityGranted; }, [this] { return postEventGranted; },
                                 [this] { return method; }},
        InsertionService::Roles{services, pasteboard, keys, workspace, time});
}

void tst_InsertionService::refusesWithoutTarget_data() {
    QTest::addColumn<InsertionMethod>("preferred");
    for (InsertionMethod m : allInsertionMethods()) QTest::newRow(qPrintable(rawValue(m))) << m;
}

// Without a target nothing is tried for any listed method, not even copying: the pasteboard sees
// no operation, and the result names no method.
void tst_InsertionService::refusesWithoutTarget() {
    QFETCH(InsertionMethod, preferred);
    method = preferred;
    const InsertionResult result = deliver(nullptr);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.method, std::optional<InsertionMethod>());
    QCOMPARE(result.message, QStringLiteral("We couldn't find an editable text field. Copy instead, or click a "
                                            "field and press your Kestavine hotkey."));
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::noFocusedTarget));
    QVERIFY(pasteboard->operations.isEmpty());
}

// Uses the same rows, so a method added to the list is covered by both refusals.
void tst_InsertionService::refusesPasswordFieldsForEveryMethod_data() { refusesWithoutTarget_data(); }

void tst_InsertionService::refusesPasswordFieldsForEveryMethod() {
    QFETCH(InsertionMethod, preferred);
    method = preferred;
    // The role is that of an ordinary text field; the subrole alone marks the password field.
    const InsertionResult result = deliver(target(field, QStringLiteral("AXTextField"), QStringLiteral("AXSecureTextField")));
    QVERIFY(!result.succeeded);
    QCOMPARE(result.message, secureMessage);
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::secureField));
    // The refusal comes before any contact: the element is not even asked for its text, nothing
    // goes on the clipboard and no key is sent.
    QVERIFY(field->calls.isEmpty());
    QVERIFY(pasteboard->operations.isEmpty());
    QVERIFY(keys->sent.isEmpty());
    QCOMPARE(field->text, std::optional<QString>(QStringLiteral("ab")));
}

// A row gives the wish, the conditions and the method that must result. Accessibility needs the
// permission, a settable value and a write that succeeds; if one is missing, the delivery pastes
// instead. An explicit wish for pasting or copying is followed even where accessibility would
// work.
void tst_InsertionService::followsThePreferredMethod_data() {
    QTest::addColumn<InsertionMethod>("preferred");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("settable");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<InsertionMethod>("used");
    QTest::addColumn<QString>("message");
    const auto ax = InsertionMethod::accessibility;
    const auto paste = InsertionMethod::clipboardPaste;
    QTest::newRow("hybrid writes through accessibility") << InsertionMethod::hybrid << true << true << true << ax << insertedMessage;
    QTest::newRow("accessibility writes") << ax << true << true << true << ax << insertedMessage;
    QTest::newRow("accessibility without the permission pastes") << ax << false << true << true << paste << pastedIntoEditor;
    QTest::newRow("hybrid on a field that is not settable pastes") << InsertionMethod::hybrid << true << false << true << paste << pastedIntoEditor;
    QTest::newRow("hybrid whose write fails pastes") << InsertionMethod::hybrid << true << true << false << paste << pastedIntoEditor;
    QTest::newRow("paste even where accessibility would work") << paste << true << true << true << paste << pastedIntoEditor;
    QTest::newRow("copy only") << InsertionMethod::copiedOnly << true << true << true << InsertionMethod::copiedOnly
                               << QStringLiteral("Prompt copied to clipboard.");
}

void tst_InsertionService::followsThePreferredMethod() {
    QFETCH(InsertionMethod, preferred);
    QFETCH(bool, granted);
    QFETCH(bool, settable);
    QFETCH(bool, writes);
    QFETCH(InsertionMethod, used);
    QFETCH(QString, message);
    method = preferred;
    accessibilityGranted = granted;
    field->settable = settable;
    field->acceptsValue = writes;
    const InsertionResult result = deliver(target());
    // Falling back is still a success. The result names the method that was used, not the
    // preferred one.
    QVERIFY(result.succeeded);
    QCOMPARE(result.method, std::optional(used));
    QCOMPARE(result.message, message);
    QCOMPARE(result.failureReason, std::optional<InsertionFailureReason>());
    switch (used) {
    case InsertionMethod::accessibility:
        // "Hello" goes in at position 1 of "ab". The clipboard is not touched on this way, so
        // there is nothing to restore.
        QCOMPARE(field->text, std::optional<QString>(QStringLiteral("aHellob")));
        QVERIFY(pasteboard->operations.isEmpty());
        break;
    case InsertionMethod::clipboardPaste:
        QCOMPARE(keys->sent, QList{KeyStrokes::PasteStroke::controlV});
        QCOMPARE(workspace->activated, QList<qint32>{4242});
        QVERIFY(pasteboard->clipboard == userClipboard());
        // Without the permission the element must be left alone entirely. In the other paste rows
        // the service may have asked it or tried to write first, so its calls are not checked
        // there.
        if (!granted) QVERIFY(field->calls.isEmpty());
        break;
    default:
        // A copy is meant to stay: one write, with no snapshot before it and no restore after it.
        QVERIFY(pasteboard->clipboard == FakePasteboard::textContents(QStringLiteral("Hello")));
        QCOMPARE(pasteboard->operations, QStringList{QStringLiteral("write")});
        QVERIFY(field->calls.isEmpty());
    }
}

void tst_InsertionService::restoresTheClipboardAfterPasting() {
    method = InsertionMethod::clipboardPaste;
    QStringList clipboardAtPost;
    // Looks at the clipboard at the moment of the stroke, because afterwards the restore hides
    // what the target would have read. value(0) gives an empty entry if the clipboard has no
    // formats.
    keys->onPost = [&] { clipboardAtPost.append(QString::fromUtf8(pasteboard->clipboard.formats.value(0).second)); };
    deliver(target());
    QCOMPARE(clipboardAtPost, QStringList{QStringLiteral("Hello")});
    QVERIFY(pasteboard->clipboard == userClipboard());
    // The order is the rule: the snapshot must come before the write, or the prompt itself would
    // be saved as the user's clipboard.
    QCOMPARE(pasteboard->operations,
             (QStringList{QStringLiteral("snapshot"), QStringLiteral("write"), QStringLiteral("restore")}));
}

void tst_InsertionService::restoresAnEmptyClipboard() {
    method = InsertionMethod::clipboardPaste;
    pasteboard->clipboard = {};
    QVERIFY(deliver(target()).succeeded);
    // An empty clipboard is a state to restore as well; the prompt must not stay on it just
    // because nothing was saved.
    QVERIFY(pasteboard->clipboard.isEmpty());
}

// A row names a fault that the test body sets up, and says whether the application has a name. The
// last column shows how far the delivery got: the missing permission is noticed before the
// clipboard is used, the other faults after that.
void tst_InsertionService::reportsEveryPasteFailure_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("message");
    QTest::addColumn<InsertionFailureReason>("reason");
    QTest::addColumn<bool>("clipboardTouched");
    const auto postEvent = InsertionFailureReason::postEventUnavailable;
    const auto reactivation = InsertionFailureReason::appReactivationFailed;
    const QString noPermission = QStringLiteral("Allow keyboard event posting to enable paste fallback, or copy instead.");
    QTest::newRow("no event-posting permission") << "permission" << true << noPermission << postEvent << false;
    QTest::newRow("activation refused") << "activation" << true
                                        << "Kestavine couldn't reactivate Text Editor. Copy instead." << reactivation << true;
    // Without a name the messages fall back to a description, "the previous app" here and "the
    // current app" when the stroke fails.
    QTest::newRow("activation refused, no name") << "activation" << false
                                                 << "Kestavine couldn't reactivate the previous app. Copy instead." << reactivation << true;
    QTest::newRow("no application") << "no application" << true
                                    << "Kestavine couldn't reactivate Text Editor. Copy instead." << reactivation << true;
    QTest::newRow("application quit") << "terminated" << true
                                      << "Kestavine couldn't reactivate Text Editor. Copy instead." << reactivation << true;
    QTest::newRow("key stroke not sent") << "keys" << true
                                         << "Kestavine couldn't send the paste keystroke to Text Editor. Copy instead." << postEvent << true;
    QTest::newRow("key stroke not sent, no name") << "keys" << false
                                                  << "Kestavine couldn't send the paste keystroke to the current app. Copy instead." << postEvent << true;
    QTest::newRow("text not on the clipboard") << "clipboard" << true
                                               << "Kestavine couldn't put the prompt on the clipboard." << InsertionFailureReason::unknown << true;
}

void tst_InsertionService::reportsEveryPasteFailure() {
    QFETCH(QString, fault);
    QFETCH(bool, named);
    QFETCH(QString, message);
    QFETCH(InsertionFailureReason, reason);
    QFETCH(bool, clipboardTouched);
    method = InsertionMethod::clipboardPaste;
    if (fault == "permission") postEventGranted = false;
    if (fault == "activation") workspace->activationSucceeds = false;
    if (fault == "terminated") editor->terminated = true;
    if (fault == "keys") keys->posts = false;
    if (fault == "clipboard") pasteboard->acceptsText = false;
    // Must come before the target is made, since that copies the name.
    if (!named) editor->name.reset();
    // A target with a process number and a name but no application object cannot be brought
    // forward, so the row expects the same failure as a refused activation.
    auto into = fault == "no application"
                    ? std::make_shared<FocusedTarget>(4242, std::nullopt, editor->name, nullptr, field,
                                                      QStringLiteral("AXTextField"), std::nullopt, QDateTime())
                    : target();
    const InsertionResult result = deliver(into);
    QVERIFY(!result.succeeded);
    QCOMPARE(result.message, message);
    QCOMPARE(result.failureReason, std::optional(reason));
    QCOMPARE(result.method, std::optional<InsertionMethod>());
    // Holds for every fault: a failed paste gives the user's clipboard back just as a successful
    // one does.
    QVERIFY(pasteboard->clipboard == userClipboard());
    QCOMPARE(!pasteboard->operations.isEmpty(), clipboardTouched);
    // With the keys fault the stroke itself is attempted, so that row is left out; the others must
    // fail before reaching it.
    if (fault != "keys") QVERIFY(keys->sent.isEmpty());
}

void tst_InsertionService::leavesAClipboardTheUserChangedAlone() {
    method = InsertionMethod::clipboardPaste;
    // The user copies something between the key stroke and the restore.
    keys->onPost = [&] { pasteboard->clipboard = FakePasteboard::textContents(QStringLiteral("copied meanwhile")); };
    QVERIFY(deliver(target()).succeeded);
    QVERIFY(pasteboard->clipboard == FakePasteboard::textContents(QStringLiteral("copied meanwhile")));

    // Also when the paste fails after the text went on.
    workspace->activationSucceeds = false;
    // Replaces the text right after it was written. Activation is refused next, so the restore on
    // the failure path must notice the newer copy too.
    pasteboard->afterWrite = [&](Pasteboard::Selection) {
        pasteboard->clipboard = FakePasteboard::textContents(QStringLiteral("copied again"));
    };
    QVERIFY(!deliver(target()).succeeded);
    QVERIFY(pasteboard->clipboard == FakePasteboard::textContents(QStringLiteral("copied again")));
}

void tst_InsertionService::refusesAPasswordFieldFocusedAfterActivation() {
    method = InsertionMethod::hybrid;
    auto password = std::make_shared<FakeAccessibleElement>();
    // The secure mark sits on the element the fake reports as focused in process 4242, so the
    // service has to look at the focus itself to find it.
    password->subroleValue = QStringLiteral("AXSecureTextField");
    accessibility->focusedByProcess.insert(4242, password);
    // A second service over the same fakes, needed just to build the target for an application
    // whose field is not known beforehand.
    AccessibilityService services(accessibility, workspace, time);
    const InsertionResult result = deliver(services.applicationFallbackTarget(editor));
    QVERIFY(!result.succeeded);
    QCOMPARE(result.message, secureMessage);
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::secureField));
    QVERIFY(keys->sent.isEmpty());
    QVERIFY(pasteboard->clipboard == userClipboard());
    // The method is hybrid, so a write through accessibility was possible; the password field must
    // not receive one either.
    QCOMPARE(password->writes(), 0);

    // A plain field focused there is pasted into.
    accessibility->focusedByProcess.insert(4242, std::make_shared<FakeAccessibleElement>());
    QCOMPARE(deliver(services.applicationFallbackTarget(editor)).message, pastedIntoEditor);
}

// Programs are told apart by either part of the window class. Many terminals use Ctrl+V for
// something else and paste with Ctrl+Shift+V, while xterm and urxvt take Shift+Insert, which reads
// the primary selection. Ctrl+V is the answer for everything unknown.
void tst_InsertionService::choosesThePasteStrokeByWindowClass_data() {
    QTest::addColumn<QString>("instance");
    QTest::addColumn<QString>("className");
    QTest::addColumn<KeyStrokes::PasteStroke>("stroke");
    using P = KeyStrokes::PasteStroke;
    QTest::newRow("editor") << "gedit" << "Gedit" << P::controlV;
    // No window class was found: both parts are empty and the common stroke is used.
    QTest::newRow("unknown window") << "" << "" << P::controlV;
    QTest::newRow("gnome terminal by instance") << "gnome-terminal-server" << "Gnome-terminal" << P::controlShiftV;
    QTest::newRow("kitty") << "kitty" << "kitty" << P::controlShiftV;
    QTest::newRow("alacritty in another case") << "alacritty" << "alacritty" << P::controlShiftV;
    QTest::newRow("wezterm") << "org.wezfurlong.wezterm" << "org.wezfurlong.wezterm" << P::controlShiftV;
    QTest::newRow("xfce terminal by class") << "xfce4-terminal" << "Xfce4-terminal" << P::controlShiftV;
    QTest::newRow("xterm") << "xterm" << "XTerm" << P::shiftInsert;
    QTest::newRow("urxvt") << "urxvt" << "URxvt" << P::shiftInsert;
    // Guards against matching part of a name: "terminal-notes" contains "term" but is no terminal.
    QTest::newRow("a name merely containing term") << "terminal-notes" << "Notes" << P::controlV;
}

void tst_InsertionService::choosesThePasteStrokeByWindowClass() {
    QFETCH(QString, instance);
    QFETCH(QString, className);
    QFETCH(KeyStrokes::PasteStroke, stroke);
    QCOMPARE(InsertionService::pasteStrokeFor(WindowClass{instance, className}), stroke);
}

// Shift+Insert makes the service borrow the primary selection, so that is what must be saved,
// filled and given back. The user's selected words and the clipboard must both be unchanged at the
// end.
void tst_InsertionService::pastesThePrimarySelectionIntoXterm() {
    method = InsertionMethod::clipboardPaste;
    // Window 1 is the one that init puts in front after activation, so the stroke is chosen by
    // this class.
    workspace->classes.insert(1, WindowClass{QStringLiteral("xterm"), QStringLiteral("XTerm")});
    pasteboard->primary = FakePasteboard::textContents(QStringLiteral("selected words"));
    QString primaryAtPost;
    keys->onPost = [&] { primaryAtPost = QString::fromUtf8(pasteboard->primary.formats.value(0).second); };
    QVERIFY(deliver(target()).succeeded);
    QCOMPARE(keys->sent, QList{KeyStrokes::PasteStroke::shiftInsert});
    QCOMPARE(primaryAtPost, QStringLiteral("Hello"));
    QVERIFY(pasteboard->primary == FakePasteboard::textContents(QStringLiteral("selected words")));
    QVERIFY(pasteboard->clipboard == userClipboard());
}

// Two deliveries share one clipboard. If the second started inside the first, its snapshot would
// hold "one" and its restore would leave that text with the user.
void tst_InsertionService::runsOverlappingDeliveriesOneAfterTheOther() {
    method = InsertionMethod::clipboardPaste;
    QStringList pasted;
    keys->onPost = [&] { pasted.append(QString::fromUtf8(pasteboard->clipboard.formats.value(0).second)); };
    std::optional<InsertionResult> first, second;
    // Started without deliver, which would run the first one to its end before the second could
    // begin.
    auto a = collect(service->insert(RenderedPrompt{PromptItem{}, QStringLiteral("one"), {}}, target()), &first);
    time->advance(std::chrono::milliseconds(100)); // the first is inside its first wait
    auto b = collect(service->insert(RenderedPrompt{PromptItem{}, QStringLiteral("two"), {}}, target()), &second);
    time->advance(std::chrono::milliseconds(10));
    // The second has been called but has not touched the pasteboard: the two operations belong to
    // the first.
    QCOMPARE(pasteboard->operations, (QStringList{QStringLiteral("snapshot"), QStringLiteral("write")}));
    QVERIFY(!second);
    // Twice the time deliver uses, as the two deliveries run in sequence.
    runFor(std::chrono::seconds(2));
    QVERIFY(first);
    QVERIFY(second);
    QVERIFY(first->succeeded && second->succeeded);
    // The second began only after the first had put the clipboard back, so it saved and put
    // back the user's clipboard, not the first one's text.
    QCOMPARE(pasteboard->operations,
             (QStringList{QStringLiteral("snapshot"), QStringLiteral("write"), QStringLiteral("restore"),
                          QStringLiteral("snapshot"), QStringLiteral("write"), QStringLiteral("restore")}));
    // Read at the strokes, so this shows that each text was on the clipboard for its own paste and
    // that the calls kept their order.
    QCOMPARE(pasted, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QVERIFY(pasteboard->clipboard == userClipboard());
}

// Between activation and stroke another window may come forward, and the keys would go there. What
// counts is the application in front, not the window: a dialog of the target is accepted, a window
// of another program is not.
void tst_InsertionService::pastesOnlyIntoTheTargetStillInFront_data() {
    QTest::addColumn<QString>("forward"); // what comes forward while the paste waits to strike
    QTest::addColumn<bool>("pasted");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("a dialog of the target") << "dialog" << true;
    QTest::newRow("the window manager between windows") << "none" << true;
    QTest::newRow("the picker, by its shortcut") << "picker" << false;
}

void tst_InsertionService::pastesOnlyIntoTheTargetStillInFront() {
    QFETCH(QString, forward);
    QFETCH(bool, pasted);
    method = InsertionMethod::clipboardPaste;
    auto picker = std::make_shared<FakeRunningApplication>(100, QStringLiteral("Kestavine"), QStringLiteral("Kestavine"));
    std::optional<InsertionResult> result;
    auto running = collect(service->insert(RenderedPrompt{PromptItem{}, QStringLiteral("Hello"), {}}, target()), &result);
    // Long enough for the activation and short of the stroke, which is when the change below must
    // happen.
    time->advance(std::chrono::milliseconds(50)); // activated, waiting to strike
    QCOMPARE(workspace->activated, QList<qint32>{4242});
    if (forward == QLatin1String("dialog")) {
        // A different window number with the editor still the frontmost application. The target's
        // request will come from window 2 as well, because the hook in init uses the active
        // window.
        workspace->active = 2;
        workspace->frontmost = editor;
    } else if (forward == QLatin1String("none")) {
        // No window is active for the moment. This is not taken as a sign that another program
        // came forward.
        workspace->active = 0;
    } else if (forward == QLatin1String("picker")) {
        // Both change: the active window and the application that owns it, here process 100
        // instead of 4242.
        workspace->active = 3;
        workspace->frontmost = picker;
    }
    runFor(std::chrono::seconds(1));
    QVERIFY(result);
    QCOMPARE(result->succeeded, pasted);
    // Checked apart from the result, since a stroke sent to the wrong window could not be taken
    // back.
    QCOMPARE(keys->sent.size(), pasted ? 1 : 0);
    if (!pasted) {
        QCOMPARE(result->failureReason, std::optional(InsertionFailureReason::appReactivationFailed));
        QCOMPARE(result->message, QStringLiteral("Kestavine couldn't reactivate Text Editor. Copy instead."));
    }
    QVERIFY(pasteboard->clipboard == userClipboard());
}

// A plain copy has no other method to turn to, so a write that is not accepted is reported as the
// result.
void tst_InsertionService::reportsAFailedCopy() {
    method = InsertionMethod::copiedOnly;
    pasteboard->acceptsText = false;
    const InsertionResult result = deliver(target());
    QVERIFY(!result.succeeded);
    QCOMPARE(result.message, QStringLiteral("Kestavine couldn't put the prompt on the clipboard."));
    QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::unknown));
}

// The tests defined below this line run as well: they are found through the meta-object, which is
// built from the slots declared in the class.
QTEST_GUILESS_MAIN(tst_InsertionService)
#include "tst_InsertionService.moc"

void tst_InsertionService::fallsBackWhenTheFieldDoesNotShowTheWrite_data() {
    QTest::addColumn<InsertionMethod>("preferred");
    QTest::newRow("hybrid") << InsertionMethod::hybrid;
    QTest::newRow("accessibility") << InsertionMethod::accessibility;
}

// A successful write call is not taken as proof. The service must compare the field afterwards,
// find "ab" instead of "aHellob" and paste; this holds even if accessibility was asked for
// explicitly.
void tst_InsertionService::fallsBackWhenTheFieldDoesNotShowTheWrite() {
    QFETCH(InsertionMethod, preferred);
    method = preferred;
    // The write is reported done and the field keeps its text, as one browser does.
    field->fieldAfterWrite = [](const QString&, const QString& before) { return before; };
    const InsertionResult result = deliver(target());
    QCOMPARE(result.method, std::optional(InsertionMethod::clipboardPaste));
    QCOMPARE(result.message, pastedIntoEditor);
    QCOMPARE(keys->sent.size(), 1);
    QCOMPARE(field->text, std::optional<QString>(QStringLiteral("ab")));
    // The caret is not moved in a field that did not take the text, so the paste goes in where the
    // user left it.
    QVERIFY(field->selectionWrites.isEmpty());
    QVERIFY(pasteboard->clipboard == userClipboard());
}

namespace {
// Times since the stroke start at 0, so -1 matches no step and switches an event off.
constexpr int never = -1;
}

// A row is a timeline of events and the span in which the clipboard must come back. Success means
// that the target asked for the text or took it over; the restore also happens on failure, unless
// the user copied something newer. The event times must be multiples of 5, because the test
// compares them with a clock that moves in such steps.
void tst_InsertionService::restoresOnlyAfterTheTargetTookThePaste_data() {
    // Times in ms after the key stroke.
    QTest::addColumn<QList<int>>("targetAsks");
    QTest::addColumn<int>("dialogShown"); // a window of the target's own comes to the front
    QTest::addColumn<int>("takesOver");   // the target puts the text on the clipboard itself
    QTest::addColumn<bool>("looksAtEveryCopy"); // it asks for each new clipboard at once
    QTest::addColumn<int>("managerAsks");
    QTest::addColumn<int>("targetQuits");
    QTest::addColumn<int>("userCopies");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<int>("restoredAfter"); // never: the user's newer copy stays
    QTest::addColumn<int>("restoredBy");

    // Taken from the service's own constants, so the rows follow when a wait is changed. Longest
    // is the end of all waiting, counted from the stroke; quiet is the pause without requests that
    // ends it earlier.
    const int fixed = int(DeliveryWaits::afterStroke.count());
    const int longest = fixed + int(DeliveryWaits::untilTaken.count());
    const int quiet = int(DeliveryWaits::requestsQuiet.count());
    using L = QList<int>;
    // The request falls into the fixed wait, so the quiet time counts from the end of that wait
    // and not from 0.
    QTest::newRow("asks at once") << L{0} << never << never << false << never << never << never << true << fixed + quiet
                                  << fixed + quiet + 5;
    // After the fixed wait, the quiet time counts from the request: with one at 4000 the restore
    // is due at 4000 + quiet, plus up to 20 ms for noticing it.
    QTest::newRow("asks late") << L{4000} << never << never << false << never << never << never << true << 4000 + quiet
                               << 4000 + quiet + 20;
    // The last request decides: the second format at 450 moves the restore from 400 + quiet to 450
    // + quiet.
    QTest::newRow("asks late, again in another format")
        << L{400, 450} << never << never << false << never << never << never << true << 450 + quiet << 450 + quiet + 20;
    // Every request starts the quiet time again. The row depends on the gaps of 100 ms being
    // shorter than quiet.
    QTest::newRow("keeps asking") << L{400, 500, 600, 700} << never << never << false << never << never << never << true
                                  << 700 + quiet << 700 + quiet + 20;
    QTest::newRow("never asks") << L{} << never << never << false << never << never << never << false << longest << longest + 20;
    // The request comes 30 ms before the end, so the longest wait may cut the quiet time short.
    // The span therefore reaches from the request to just after the end, and the paste counts as
    // taken.
    QTest::newRow("asks just in time")
        << L{longest - 30} << never << never << false << never << never << never << true << longest - 30 << longest + 20;
    // The target reads the clipboard as soon as it changes, before the stroke. Such a request says
    // nothing about the paste, so the delivery still fails.
    QTest::newRow("looks at the new copy, never pastes")
        << L{} << never << never << true << never << never << never << false << longest << longest + 20;
    QTest::newRow("looks at the new copy, pastes late")
        << L{3000} << never << never << true << never << never << never << true << 3000 + quiet << 3000 + quiet + 20;
    // A dialog shown soon after the request means the target is asking the user first. The early
    // request must not end the wait, as the text is needed again at 3000.
    QTest::newRow("asks, shows a dialog, asks again when confirmed")
        << L{0, 3000} << 60 << never << false << never << never << never << true << 3000 + quiet << 3000 + quiet + 20;
    // Here the target becomes the clipboard's owner with the same text. That counts as taken, and
    // the user's clipboard still comes back, after the fixed wait counted from 3000.
    QTest::newRow("asks, shows a dialog, pastes its own copy when confirmed")
        << L{0} << 60 << 3000 << false << never << never << never << true << 3000 + fixed << 3000 + fixed + 20;
    // The early request alone is not enough once a dialog is up: with no later one the delivery
    // waits to the end and reports failure.
    QTest::newRow("asks, shows a dialog that is cancelled")
        << L{0} << 60 << never << false << never << never << never << false << longest << longest + 20;
    // A target that has quit cannot ask any more, so waiting stops at once. In the next row it had
    // asked before, which makes the same event a success and skips the rest of the quiet time.
    QTest::newRow("quits before asking") << L{} << never << never << false << never << 1000 << never << false << 1000 << 1020;
    QTest::newRow("asks, then quits") << L{400} << never << never << false << never << 450 << never << true << 450 << 470;
    // A request from a window that is not the target's proves nothing. Counting it would restore
    // the clipboard before the target had read the text.
    QTest::newRow("a clipboard manager asks at once, the target never")
        << L{} << never << never << false << 0 << never << never << false << longest << longest + 20;
    QTest::newRow("a clipboard manager asks at once, the target later")
        << L{2000} << never << never << false << 0 << never << never << true << 2000 + quiet << 2000 + quiet + 20;
    // The newer copy ends the delivery without a restore in this and the next two rows. Whether it
    // succeeded depends on a request having come before the copy.
    QTest::newRow("the user copies before the target asked")
        << L{} << never << never << false << never << never << 1000 << false << never << never;
    QTest::newRow("the user copies after the target asked")
        << L{0} << never << never << false << never << never << 100 << true << never << never;
    QTest::newRow("the user copies while the target asks again")
        << L{400} << never << never << false << never << never << 450 << true << never << never;
}

void tst_InsertionService::restoresOnlyAfterTheTargetTookThePaste() {
    QFETCH(QList<int>, targetAsks);
    QFETCH(int, dialogShown);
    QFETCH(int, takesOver);
    QFETCH(bool, looksAtEveryCopy);
    QFETCH(int, managerAsks);
    QFETCH(int, targetQuits);
    QFETCH(int, userCopies);
    QFETCH(bool, succeeded);
    QFETCH(int, restoredAfter);
    QFETCH(int, restoredBy);
    method = InsertionMethod::clipboardPaste;
    constexpr quint32 targetWindow = 1;
    constexpr quint32 dialogWindow = 2;
    // Belongs to neither window of the target, so its requests come from a stranger.
    constexpr quint32 managerWindow = 77;
    const auto newerCopy = FakePasteboard::textContents(QStringLiteral("copied meanwhile"));
    // Keeps the editor as the application in front, so the dialog window is recognised as the
    // target's own.
    workspace->frontmost = editor;

    std::optional<std::chrono::steady_clock::time_point> stroke;
    std::optional<int> restored;
    // Replaces the hook from init that asks at once. Here the stroke just starts the clock, and
    // requests come from the row.
    keys->target = [&](KeyStrokes::PasteStroke) { stroke = time->monotonicNow(); };
    // Must not be called before the stroke, since it reads an optional that is empty until then.
    auto sinceStroke = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(time->monotonicNow() - *stroke).count());
    };
    pasteboard->afterRestore = [&](Pasteboard::Selection) {
        // Keeps the first restore after the stroke; the check for stroke also protects the call to
        // sinceStroke.
        if (stroke && !restored) restored = sinceStroke();
    };
    // Asks from within the write, so the request arrives before the stroke and again for any later
    // write.
    if (looksAtEveryCopy)
        pasteboard->afterWrite = [&](Pasteboard::Selection selection) { pasteboard->ask(selection, targetWindow); };
    std::optional<InsertionResult> result;
    auto running = collect(service->insert(RenderedPrompt{PromptItem{}, QStringLiteral("Hello"), {}}, target()), &result);
    // At most 3000 steps of 5 ms, 15 virtual seconds, so a delivery that hangs ends as a failed
    // check below. The loop stops with the result, so a restore is seen only if it comes before
    // insert returns.
    for (int step = 0; step < 3000 && !result; ++step) {
        if (stroke) {
            // Events are applied before time moves on, so the service meets them when it next
            // wakes. The first pass after the stroke has t = 0.
            const int t = sinceStroke();
            if (targetAsks.contains(t)) pasteboard->ask(Pasteboard::Selection::clipboard, targetWindow);
            if (t == dialogShown) workspace->active = dialogWindow;
            // Unlike the user's copy below, this names the target's window as the new owner, which
            // lets the service tell the two apart.
            if (t == takesOver)
                pasteboard->takeOver(Pasteboard::Selection::clipboard, targetWindow, FakePasteboard::textContents("Hello"));
            if (t == managerAsks) pasteboard->ask(Pasteboard::Selection::clipboard, managerWindow);
            if (t == targetQuits) editor->terminated = true;
            if (t == userCopies) pasteboard->clipboard = newerCopy;
        }
        time->advance(std::chrono::milliseconds(5));
    }
    QVERIFY(result);
    QCOMPARE(result->succeeded, succeeded);
    if (!succeeded) {
        QCOMPARE(result->message, QStringLiteral("Text Editor didn't take the pasted text. Copy instead."));
        QCOMPARE(result->failureReason, std::optional(InsertionFailureReason::unknown));
    }
    if (restoredAfter == never) {
        // No restore may have been attempted at all; the content alone would not show one that was
        // later overwritten.
        QVERIFY(!restored);
        QVERIFY(pasteboard->clipboard == newerCopy);
    } else {
        QVERIFY(restored);
        // Too early would take the text away from the target, too late would keep the user's
        // clipboard longer than needed. The measured time is printed if the check fails.
        QVERIFY2(*restored >= restoredAfter && *restored <= restoredBy, qPrintable(QString::number(*restored)));
        QVERIFY(pasteboard->clipboard == userClipboard());
    }
}
