#include "support/AppStateFixture.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewState.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/ShortcutRecorderView.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

// The shortcut recorder in the settings view: what a key press records (stored in the defaults
// file in its literal form) or leaves alone, and how a recording begins and ends: the record
// button, Reset, Escape, the view hiding, a refused combination, the window closing.
namespace {
constexpr quint64 shift = KeyboardShortcut::shiftFlag;
constexpr quint64 control = KeyboardShortcut::controlFlag;
constexpr quint64 option = KeyboardShortcut::optionFlag;
constexpr quint64 command = KeyboardShortcut::commandFlag;

// Reads the file afresh on each call, so it sees what was really written and not what the state
// holds in memory. A file that can't be opened gives a null value, while a readable file without
// the key gives an undefined one; the two don't compare equal.
QJsonValue storedShortcut(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("preferredShortcut"));
}

// Builds the form in which the defaults file holds binary data: an object whose single "$data"
// member is the base64 text. Comparing it with storedShortcut() is therefore exact to the byte, so
// the order of the JSON keys and the absence of spaces in the expected text matter.
QJsonValue storedData(const QByteArray& bytes) {
    return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(bytes.toBase64())}};
}

// Counts the key presses that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) ++presses;
        // Returning false lets the event go on to the widget, so counting changes nothing about
        // what the field receives.
        return false;
    }
};

// One key stroke as the X11 platform delivers it: the shortcut-override event, the press, the
// release, each carrying the keysym (and no native key code, as with a synthesised event).
void stroke(QWidget* target, int key, Qt::KeyboardModifiers modifiers, quint32 keysym, const QString& text = {},
            bool autoRepeat = false) {
    // The keysym travels in the native virtual key argument; the scan code and native modifiers
    // stay 0. sendEvent() delivers at once, so whatever the recorder does directly in its handler
    // is done when stroke() returns.
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, 0, keysym, 0, text, autoRepeat);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, 0, keysym, 0, text, autoRepeat);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, 0, keysym, 0, text, autoRepeat);
    QApplication::sendEvent(target, &release);
}

void click(QAbstractButton* button) {
    // A failed check returns from this helper only: the test is marked as failed, but its caller
    // runs on.
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The picker panel's view, active, on its settings route; its recorder.
ShortcutRecorderView* openSettingsRoute(AppStateFixture& f, MenuBarPickerView& picker) {
    picker.show();
    picker.activateWindow();
    // Null tells the caller that the window never became active, which is why the callers check
    // the result before they use it.
    if (!QTest::qWaitForWindowActive(&picker)) return nullptr;
    picker.state().route = PickerPanelRoute::settings;
    // The route change is given time to take effect before the settings view is asked for its
    // recorder.
    f.settle();
    QApplication::processEvents();
    return picker.settingsView()->shortcutRecorder();
}

// The settings beside a text field, in one active window.
struct Desk {
    AppStateFixture& f;
    QWidget window;
    SettingsView* settings = nullptr;
    QLineEdit* field = nullptr;
    KeyCounter counter;

    explicit Desk(AppStateFixture& fixture) : f(fixture) {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit();
        column->addWidget(field);
        settings = new SettingsView(*f.state);
        column->addWidget(settings);
        // The counter sits on the field itself, so it sees only presses that nothing upstream has
        // swallowed.
        field->installEventFilter(&counter);
        window.resize(720, 800);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QApplication::processEvents();
    }
    ShortcutRecorderView* recorder() const { return settings->shortcutRecorder(); }
    bool recording() const { return recorder()->captureMonitor().isRecording(); }
    void settle() {
        f.settle();
        // Two rounds, so that events posted while the first one runs are handled as well.
        QApplication::processEvents();
        QApplication::processEvents();
    }
};
} // namespace

// QtTest runs the private slots as tests and pairs captures() with captures_data() by the suffix,
// calling it once for each row.
class tst_ShortcutRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captures_data();
    void captures();
    void theHotKeyLetsGoWhileTheRecorderListens();
    void recordButtonStopsWithoutAChange();
    void resetKeepsTheRecordingGoing();
    void refusedCombinationKeepsTheOldShortcut();
    void combinationTakenWhileRecordingIsReported();
    void escapeStaysInTheSettings();
    void hidingTheViewStopsTheRecording();
    void repeatsAfterTheCapturePassThrough();
    void oneRecordingAtATime();
    void windowClosedWhileRecording();
};

// Each row gives one stroke and its expected result. The stored modifiers are a sum of flags:
// control 262144, option 524288, command 1048576 and shift 131072, so control with option is
// 262144 + 524288 = 786432. Qt's Alt stands for option and Meta for command. For ignored rows the
// label is left empty and isn't compared.
void tst_ShortcutRecorder::captures_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<QByteArray>("stored");  // empty: ignored
    QTest::addColumn<QString>("label");
    const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, meta = Qt::MetaModifier, shiftKey = Qt::ShiftModifier;
    QTest::newRow("control-option-K") << int(Qt::Key_K) << (ctrl | alt) << quint32(XK_k)
                                      << QByteArray(R"({"keyCode":40,"modifiers":786432})") << "⌃⌥K";
    QTest::newRow("the registered shift-command-P") << int(Qt::Key_P) << (shiftKey | meta) << quint32(XK_P)
                                                    << QByteArray(R"({"keyCode":35,"modifiers":1179648})") << "⇧⌘P";
    // Caps Lock turns the keysym into a capital K without any Shift modifier. The result must
    // still be key code 40 with command alone, so shift can't be inferred from the letter's case.
    QTest::newRow("command-K, Caps Lock on") << int(Qt::Key_K) << meta << quint32(XK_K)
                                             << QByteArray(R"({"keyCode":40,"modifiers":1048576})") << "⌘K";
    // Key code 0 is a real key here, the letter A, so zero can't serve as a mark for "no key". The
    // modifiers add up to 131072 + 262144 + 524288 + 1048576 = 1966080.
    QTest::newRow("all four with A") << int(Qt::Key_A) << (ctrl | alt | shiftKey | meta) << quint32(XK_A)
                                     << QByteArray(R"({"keyCode":0,"modifiers":1966080})") << "⌃⌥⇧⌘A";
    // Escape is recorded like other keys once control is held; the row for Escape alone below
    // shows the contrast.
    QTest::newRow("control-Escape") << int(Qt::Key_Escape) << ctrl << quint32(XK_Escape)
                                    << QByteArray(R"({"keyCode":53,"modifiers":262144})") << "⌃⎋";
    QTest::newRow("option-Space") << int(Qt::Key_Space) << alt << quint32(XK_space)
                                  << QByteArray(R"({"keyCode":49,"modifiers":524288})") << "⌥Space";
    // A key without a display symbol is labelled by its number: key code 96 with control reads
    // "⌃Key 96". The same goes for the digit in the next row.
    QTest::newRow("control-F5") << int(Qt::Key_F5) << ctrl << quint32(XK_F5)
                                << QByteArray(R"({"keyCode":96,"modifiers":262144})") << "⌃Key 96";
    QTest::newRow("control-1") << int(Qt::Key_1) << ctrl << quint32(XK_1)
                               << QByteArray(R"({"keyCode":18,"modifiers":262144})") << "⌃Key 18";
    // Ignored: the recording goes on.
    QTest::newRow("shift-K: Shift alone is not enough") << int(Qt::Key_K) << shiftKey << quint32(XK_K) << QByteArray() << "";
    QTest::newRow("K alone") << int(Qt::Key_K) << 0 << quint32(XK_k) << QByteArray() << "";
    QTest::newRow("Escape alone") << int(Qt::Key_Escape) << 0 << quint32(XK_Escape) << QByteArray() << "";
    QTest::newRow("Return alone") << int(Qt::Key_Return) << 0 << quint32(XK_Return) << QByteArray() << "";
    // Modifier keys pressed by themselves are ignored even when their own flag, or that of another
    // held modifier, is already set. Otherwise the recording would end before the user reached the
    // main key.
    QTest::newRow("the Shift key") << int(Qt::Key_Shift) << shiftKey << quint32(XK_Shift_L) << QByteArray() << "";
    QTest::newRow("the Control key, Alt held") << int(Qt::Key_Control) << (ctrl | alt) << quint32(XK_Control_R)
                                               << QByteArray() << "";
    QTest::newRow("the Super key") << int(Qt::Key_Super_L) << meta << quint32(XK_Super_L) << QByteArray() << "";
    QTest::newRow("Caps Lock, control held") << int(Qt::Key_CapsLock) << ctrl << quint32(XK_Caps_Lock) << QByteArray() << "";
    QTest::newRow("the Function key, command held") << int(Qt::Key_unknown) << meta << quint32(0x100811d0) << QByteArray() << "";
    QTest::newRow("AltGr, control held: no macOS key code") << int(Qt::Key_AltGr) << ctrl << quint32(0xfe03) << QByteArray() << "";
    QTest::newRow("a media key with control: no macOS key code") << int(Qt::Key_MediaPlay) << ctrl << quint32(0x1008ff14)
                                                                 << QByteArray() << "";
    // Qt reports the same key and modifier as in the "control-1" row; only the keysym differs.
    // That one is recorded and this one is not, so the decision has to rest on the keysym.
    QTest::newRow("keypad 1 with control: no macOS key code") << int(Qt::Key_1) << ctrl << quint32(XK_KP_1) << QByteArray() << "";
    // With keysym 0 the press is ignored although Qt names the key as K and control is held: the
    // Qt key is no fallback.
    QTest::newRow("nothing native at all") << int(Qt::Key_K) << ctrl << quint32(0) << QByteArray() << "";
}

// Runs one row: start a recording, send the stroke to the text field, then follow the ignored or
// the recorded branch depending on whether the expected bytes are empty.
void tst_ShortcutRecorder::captures() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(quint32, keysym);
    QFETCH(QByteArray, stored);
    QFETCH(QString, label);
    AppStateFixture f;
    f.make();
    Desk desk(f);
    // Start-up has already made its own registration attempt, so later counts are taken relative
    // to this one.
    const int attempts = f.hotkey->attempts.size();
    const QJsonValue before = storedShortcut(f.defaults->filePath());

    click(desk.recorder()->recordButton());
    desk.settle();
    QVERIFY(desk.recording());
    QCOMPARE(desk.recorder()->recordButton()->text(), QStringLiteral("Press Shortcut..."));
    // The click may have moved the focus to the button. The stroke has to be aimed at a field that
    // would accept typing, or its staying empty would prove nothing.
    desk.field->setFocus();
    // Only the plain K carries text, as the one row whose press would visibly type a letter if it
    // slipped through. For the other rows the press counter gives the proof.
    const QString text = modifiers == 0 && key == Qt::Key_K ? QStringLiteral("k") : QString();
    stroke(desk.field, key, Qt::KeyboardModifiers(modifiers), keysym, text);
    desk.settle();

    // The press reached nothing of the application either way.
    QCOMPARE(desk.counter.presses, 0);
    QCOMPARE(desk.field->text(), QString());
    if (stored.isEmpty()) {
        QVERIFY(desk.recording());
        QCOMPARE(desk.recorder()->recordButton()->text(), QStringLiteral("Press Shortcut..."));
        // An ignored press must not even try to register anything.
        QCOMPARE(f.hotkey->attempts.size(), attempts);
        QCOMPARE(storedShortcut(f.defaults->filePath()), before);
        QCOMPARE(desk.recorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
        return;
    }
    QVERIFY(!desk.recording());
    QCOMPARE(desk.recorder()->recordButton()->text(), QStringLiteral("Record Shortcut"));
    QCOMPARE(storedShortcut(f.defaults->filePath()), storedData(stored));
    QCOMPARE(desk.recorder()->shortcutLabel()->text(), label);
    // Exactly one attempt, also in the row that records the combination already in force.
    QCOMPARE(f.hotkey->attempts.size(), attempts + 1);
    // The registered value is optional, so this also fails when nothing is registered at all.
    QCOMPARE(f.hotkey->registered, std::optional(f.state->preferences().preferredShortcut()));
    // Afterwards keys reach the application again.
    stroke(desk.field, Qt::Key_K, {}, XK_k, QStringLiteral("k"));
    QCOMPARE(desk.field->text(), QStringLiteral("k"));
}

// The flag is read straight after the click and after the stroke, with no settling between, so
// letting go and taking back must both happen while the event is handled.
void tst_ShortcutRecorder::theHotKeyLetsGoWhileTheRecorderListens() {
    AppStateFixture f;
    f.make();
    Desk desk(f);
    QVERIFY(!f.hotkey->suspended);
    click(desk.recorder()->recordButton());
    QVERIFY(f.hotkey->suspended);
    // A press of the registered combination is the recorder's, not the hot key's.
    f.hotkey->press();
    QCOMPARE(f.presented, 0);
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k);
    QVERIFY(!f.hotkey->suspended);
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut{40, control | option}));
    // Now the same call has to present the picker, this time for the newly recorded combination,
    // key code 40 with control and option.
    f.hotkey->press();
    desk.settle();
    QCOMPARE(f.presented, 1);
}

// A second click on the same button ends the recording without recording anything.
void tst_ShortcutRecorder::recordButtonStopsWithoutAChange() {
    AppStateFixture f;
    f.make();
    Desk desk(f);
    const int attempts = f.hotkey->attempts.size();
    click(desk.recorder()->recordButton());
    QVERIFY(desk.recording());
    click(desk.recorder()->recordButton());
    desk.settle();
    QVERIFY(!desk.recording());
    QCOMPARE(desk.recorder()->recordButton()->text(), QStringLiteral("Record Shortcut"));
    // Taking back the held combination isn't listed as an attempt, so an unchanged count means
    // that no new shortcut was requested.
    QCOMPARE(f.hotkey->attempts.size(), attempts);
    QVERIFY(!f.hotkey->suspended);
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut::defaultShortcut()));
}

// Reset during a recording stores the default at once but leaves the recorder listening, so a
// later stroke still replaces it.
void tst_ShortcutRecorder::resetKeepsTheRecordingGoing() {
    AppStateFixture f;
    f.make();
    // Starts from a shortcut other than the default; otherwise the label and the stored value
    // would look right even if Reset did nothing.
    f.state->updateShortcut({40, control | option});
    Desk desk(f);
    click(desk.recorder()->recordButton());
    click(desk.recorder()->resetButton());
    desk.settle();
    QVERIFY(desk.recording());
    QCOMPARE(desk.recorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
    QCOMPARE(storedShortcut(f.defaults->filePath()), storedData(R"({"keyCode":35,"modifiers":1179648})"));
    // Still listening: the combination stays let go of until the recording ends.
    QVERIFY(f.hotkey->suspended);
    stroke(desk.field, Qt::Key_J, Qt::MetaModifier, XK_j);
    QVERIFY(!desk.recording());
    // The stroke after Reset wins: key code 38 is J, with command alone.
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut{38, command}));
}

void tst_ShortcutRecorder::refusedCombinationKeepsTheOldShortcut() {
    AppStateFixture f;
    // Set before start-up, which still succeeds because it asks for the default and only ⌃⌥K is
    // refused.
    f.hotkey->refused = {KeyboardShortcut{40, control | option}};
    AppState& state = f.make();
    Desk desk(f);
    const QJsonValue before = storedShortcut(f.defaults->filePath());
    click(desk.recorder()->recordButton());
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k);
    desk.settle();

    const QString message = QStringLiteral("The shortcut ⌃⌥K is in use by another application. Choose another in Settings.");
    // A refusal ends the recording too, so another try needs a new click on the button.
    QVERIFY(!desk.recording());
    QCOMPARE(state.preferences().preferredShortcut(), KeyboardShortcut::defaultShortcut());
    QCOMPARE(storedShortcut(f.defaults->filePath()), before);
    // The old combination has to be registered again and not merely kept in the preferences, or
    // the user would be left without a working hot key.
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut::defaultShortcut()));
    QVERIFY(!f.hotkey->suspended);
    QCOMPARE(desk.recorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
    QVERIFY(!desk.settings->shortcutMessageLabel()->isHidden());
    QCOMPARE(desk.settings->shortcutMessageLabel()->text(), message);
    // The refusal is reported twice with the same text: next to the recorder and as the state's
    // last result, marked as not succeeded.
    QVERIFY(state.lastInsertionResult() && !state.lastInsertionResult()->succeeded);
    QCOMPARE(state.lastInsertionResult()->message, message);

    // The next accepted one clears the message.
    click(desk.recorder()->recordButton());
    stroke(desk.field, Qt::Key_J, Qt::ControlModifier | Qt::AltModifier, XK_j);
    desk.settle();
    QVERIFY(desk.settings->shortcutMessageLabel()->isHidden());
    QCOMPARE(desk.recorder()->shortcutLabel()->text(), QStringLiteral("⌃⌥J"));
}

// Covers a failure when the old combination is taken back, as opposed to one when a new
// combination is registered.
void tst_ShortcutRecorder::combinationTakenWhileRecordingIsReported() {
    AppStateFixture f;
    AppState& state = f.make();
    Desk desk(f);
    click(desk.recorder()->recordButton());
    // Another application takes ours while we let go of it.
    f.hotkey->refused = {KeyboardShortcut::defaultShortcut()};
    // This click stops the recording, and the attempt to take the combination back meets the
    // refusal set above.
    click(desk.recorder()->recordButton());
    desk.settle();
    // Nothing is registered now, yet the preference checked below keeps the combination: losing
    // the registration doesn't change the user's choice.
    QVERIFY(!f.hotkey->registered);
    QVERIFY(state.lastInsertionResult());
    QCOMPARE(state.lastInsertionResult()->message,
             QStringLiteral("The shortcut ⇧⌘P is in use by another application. Choose another in Settings."));
    QCOMPARE(state.preferences().preferredShortcut(), KeyboardShortcut::defaultShortcut());
}

// The same Escape is sent twice: during the recording it must leave the route alone, and once the
// recording is stopped it must lead back to the picker. The second half proves that the key works
// at all, so the first isn't passing by accident.
void tst_ShortcutRecorder::escapeStaysInTheSettings() {
    AppStateFixture f;
    AppState& state = f.make();
    f.signIn();
    MenuBarPickerView picker(state);
    ShortcutRecorderView* recorder = openSettingsRoute(f, picker);
    QVERIFY(recorder);
    click(recorder->recordButton());
    QTest::keyClick(&picker, Qt::Key_Escape);
    QApplication::processEvents();
    QCOMPARE(picker.state().route(), PickerPanelRoute::settings);
    QVERIFY(recorder->captureMonitor().isRecording());
    click(recorder->recordButton());
    QTest::keyClick(&picker, Qt::Key_Escape);
    QApplication::processEvents();
    QCOMPARE(picker.state().route(), PickerPanelRoute::picker);
}

// Leaves the settings through the back button with a recording in progress; no click on the record
// button or captured key ends it here.
void tst_ShortcutRecorder::hidingTheViewStopsTheRecording() {
    AppStateFixture f;
    AppState& state = f.make();
    f.signIn();
    MenuBarPickerView picker(state);
    ShortcutRecorderView* recorder = openSettingsRoute(f, picker);
    QVERIFY(recorder);
    click(recorder->recordButton());
    QVERIFY(f.hotkey->suspended);
    click(picker.settingsBackButton());
    f.settle();
    QApplication::processEvents();
    QVERIFY(!recorder->captureMonitor().isRecording());
    QVERIFY(!f.hotkey->suspended);
    // The combination in force before the recording is back, as nothing was captured.
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut::defaultShortcut()));
    // Keys reach the picker's search field again.
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    QCOMPARE(state.query(), QStringLiteral("ab"));
}

// A user who holds the keys a little longer sends repeats after the capture has ended. These must
// go to the application as ordinary presses and must not be recorded again.
void tst_ShortcutRecorder::repeatsAfterTheCapturePassThrough() {
    AppStateFixture f;
    f.make();
    Desk desk(f);
    click(desk.recorder()->recordButton());
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k);
    QVERIFY(!desk.recording());
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k, {}, true);
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k, {}, true);
    // Two repeats are counted and the captured first press is not; a total of three would mean
    // that the capture had let its key through.
    QCOMPARE(desk.counter.presses, 2);
    QCOMPARE(f.hotkey->attempts.size(), 2);  // start-up and the one capture
}

void tst_ShortcutRecorder::oneRecordingAtATime() {
    AppStateFixture f;
    f.make();
    Desk desk(f);
    // A second view on the same state, in a window of its own, so that two recorders exist side by
    // side.
    SettingsView second(*f.state);
    second.show();
    click(desk.recorder()->recordButton());
    click(second.shortcutRecorder()->recordButton());
    // Starting the second recording ends the first at once, without settling.
    QVERIFY(!desk.recording());
    QVERIFY(second.shortcutRecorder()->captureMonitor().isRecording());
    // The stroke goes to the first window's field but is taken by the recorder in the second
    // window: capture covers the whole application, not just the recorder's own window.
    stroke(desk.field, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, XK_k);
    QVERIFY(!second.shortcutRecorder()->captureMonitor().isRecording());
    QCOMPARE(f.state->preferences().preferredShortcut(), (KeyboardShortcut{40, control | option}));
}

void tst_ShortcutRecorder::windowClosedWhileRecording() {
    AppStateFixture f;
    AppState& state = f.make();
    // Both preferences are given explicit values before the window opens, so the checks at the end
    // can tell whether closing and reopening has preserved them.
    state.preferences().showMenuBarIcon = false;
    state.preferences().preferredInsertionMethod = InsertionMethod::clipboardPaste;
    SettingsWindowController controller;
    controller.show(state);
    QVERIFY(QTest::qWaitForWindowActive(controller.window()));
    click(controller.hostingController()->shortcutRecorder()->recordButton());
    QVERIFY(f.hotkey->suspended);
    controller.window()->close();
    // The controller drops its window only after further events have run, hence the retry.
    QTRY_VERIFY(!controller.window());
    QVERIFY(!f.hotkey->suspended);
    // Closing the window has to return the hot key as stopping by hand does, or it would stay
    // suspended with no recorder left to release it.
    QCOMPARE(f.hotkey->registered, std::optional(KeyboardShortcut::defaultShortcut()));

    // Opened again: nothing records, keys reach the application, the preferences are all there.
    controller.show(state);
    QVERIFY(QTest::qWaitForWindowActive(controller.window()));
    // Fetched again after the second show(), since the controller had no window in between and a
    // pointer from the first opening must not be reused.
    SettingsView* view = controller.hostingController();
    QVERIFY(!view->shortcutRecorder()->captureMonitor().isRecording());
    QCOMPARE(view->shortcutRecorder()->recordButton()->text(), QStringLiteral("Record Shortcut"));
    // A separate top-level field will do: stroke() sends straight to its target, so neither focus
    // nor an active window is needed.
    QLineEdit field;
    field.show();
    stroke(&field, Qt::Key_K, {}, XK_k, QStringLiteral("k"));
    QCOMPARE(field.text(), QStringLiteral("k"));
    QCOMPARE(state.preferences().preferredShortcut(), KeyboardShortcut::defaultShortcut());
    QVERIFY(!state.preferences().showMenuBarIcon());
    QCOMPARE(state.preferences().preferredInsertionMethod(), InsertionMethod::clipboardPaste);
    controller.window()->close();
    QTRY_VERIFY(!controller.window());
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included below, after the declaration.
QTEST_MAIN(tst_ShortcutRecorder)
#include "tst_ShortcutRecorder.moc"
