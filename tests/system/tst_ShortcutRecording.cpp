#include "support/AppStateFixture.h"
#include "support/TargetProcess.h"
#include "support/X11TestInput.h"

#include "Services/Local/HotkeyService.h"
#include "System/linux/LinuxSystem.h"
#include "System/linux/X11HotkeyGrabber.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Picker/MenuBarController.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/ShortcutRecorderView.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <xcb/xcb.h>

#define XK_LATIN1
#include <X11/keysymdef.h>

// Recording the global shortcut on the harness's desktop: the keys come through XTest, the hot
// key is the real passive grab, another application holds the keyboard when the hot key is
// pressed. The shortcut moves to what was recorded, the old one is let go, the new one opens the
// panel; a combination another X client holds is refused with its message.
namespace {
const KeyboardShortcut shiftCommandP = KeyboardShortcut::defaultShortcut();
const KeyboardShortcut controlOptionK{40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag};

bool press(const QString& keys) { return X11TestInput::xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys}); }

// The settings in their own window, over a state whose hot key is the real one.
struct Session {
    AppStateFixture f;
    std::shared_ptr<HotkeyService> hotkey = std::make_shared<HotkeyService>(std::make_shared<X11HotkeyGrabber>());
    SettingsWindowController controller;

    Session() {
        f.hotkeyService = hotkey;
        f.make();
    }
    AppState& state() { return *f.state; }
    SettingsView* settings() { return controller.hostingController(); }
    ShortcutRecorderView* recorder() { return settings()->shortcutRecorder(); }
    bool recording() { return recorder()->captureMonitor().isRecording(); }
    bool openSettings() {
        controller.show(state());
        return QTest::qWaitForWindowActive(controller.window(), 5000);
    }
    void startRecording() {
        QTest::mouseClick(recorder()->recordButton(), Qt::LeftButton);
        QTRY_VERIFY(recording());
    }
    void closeSettings() {
        controller.window()->close();
        QTRY_VERIFY(!controller.window());
    }
};

// Another Qt application, in front, with the keyboard in its text field.
std::unique_ptr<TargetProcess> anotherApplication() {
    auto app = std::make_unique<TargetProcess>(TargetProcess::Kind::qt, QStringLiteral("Recorder Target"));
    if (app->isReady()) app->focus(QStringLiteral("line"));
    return app;
}
} // namespace

class tst_ShortcutRecording : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void recordingMovesTheHotKey();
    void combinationHeldByAnotherClientIsRefused();
    void hotKeyWorksWhileARecordingWaitsInTheBackground();
};

void tst_ShortcutRecording::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    QVERIFY2(X11TestInput::xdotool({QStringLiteral("version")}), "xdotool is missing (scripts/setup.sh installs it)");
}

void tst_ShortcutRecording::recordingMovesTheHotKey() {
    Session s;
    QVERIFY2(s.hotkey->isRegistered(), "the desktop refused the default shortcut");
    // The real panel, shown by the hot key as the application shows it.
    MenuBarController panels(MenuBarController::Roles{nullptr, nullptr, LinuxSystem::shared().compositor,
                                                      LinuxSystem::shared().panelHooks});
    panels.configure(s.state());
    s.state().presentPaletteAction = [&] {
        ++s.f.presented;
        panels.showPicker();
    };
    s.state().dismissPaletteAction = [&] { panels.closePicker(); };
    const auto other = anotherApplication();
    QVERIFY(other->isReady());
    QVERIFY(press(QStringLiteral("super+shift+p")));
    QTRY_VERIFY_WITH_TIMEOUT(panels.panel()->isVisible(), 5000);
    QVERIFY(QTest::qWaitForWindowActive(panels.panel(), 5000));

    // Its settings route: the shortcut registered now is recorded, not taken by its own grab.
    MenuBarPickerView* view = panels.panel()->contentView();
    view->state().route = PickerPanelRoute::settings;
    ShortcutRecorderView* recorder = view->settingsView()->shortcutRecorder();
    QTRY_VERIFY(recorder->isVisible());
    QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
    QTRY_VERIFY(recorder->captureMonitor().isRecording());
    QVERIFY(press(QStringLiteral("super+shift+p")));
    QTRY_VERIFY(!recorder->captureMonitor().isRecording());
    QCOMPARE(s.f.presented, 1);
    QVERIFY(panels.panel()->isVisible());
    QCOMPARE(s.state().preferences().preferredShortcut(), shiftCommandP);
    QVERIFY(s.hotkey->isRegistered());

    QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
    QTRY_VERIFY(recorder->captureMonitor().isRecording());
    QVERIFY(press(QStringLiteral("ctrl+alt+k")));
    QTRY_VERIFY(!recorder->captureMonitor().isRecording());
    QCOMPARE(s.state().preferences().preferredShortcut(), controlOptionK);
    QTRY_COMPARE(recorder->shortcutLabel()->text(), QStringLiteral("⌃⌥K"));
    QVERIFY(s.f.defaults->dataValue(QStringLiteral("preferredShortcut")).has_value());
    QCOMPARE(PreferenceStore::decodeShortcut(*s.f.defaults->dataValue(QStringLiteral("preferredShortcut"))),
             std::optional(controlOptionK));
    QVERIFY(s.hotkey->isRegistered());
    QVERIFY(!s.hotkey->isSuspended());
    panels.closePicker();

    // Back in the other application: the old combination is free, the new one opens the panel.
    other->focus(QStringLiteral("line"));
    QVERIFY(press(QStringLiteral("super+shift+p")));
    QTest::qWait(400);
    QVERIFY(!panels.panel()->isVisible());
    QCOMPARE(s.f.presented, 1);
    {
        ForeignKeyGrab third;
        QVERIFY2(third.grab(XK_p, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4), "the old shortcut is still held");
    }
    QVERIFY(press(QStringLiteral("ctrl+alt+k")));
    QTRY_VERIFY_WITH_TIMEOUT(panels.panel()->isVisible(), 5000);
    QCOMPARE(s.f.presented, 2);
    QVERIFY(s.state().palettePresented());
    panels.closePicker();
}

void tst_ShortcutRecording::combinationHeldByAnotherClientIsRefused() {
    ForeignKeyGrab holder;
    QVERIFY(holder.grab(XK_j, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    Session s;
    QVERIFY(s.openSettings());
    s.startRecording();
    QVERIFY(press(QStringLiteral("ctrl+alt+j")));
    QTRY_VERIFY(!s.recording());

    const QString message = QStringLiteral("The shortcut ⌃⌥J is in use by another application. Choose another in Settings.");
    QTRY_VERIFY(!s.settings()->shortcutMessageLabel()->isHidden());
    QCOMPARE(s.settings()->shortcutMessageLabel()->text(), message);
    QVERIFY(s.state().lastInsertionResult());
    QCOMPARE(s.state().lastInsertionResult()->message, message);
    QCOMPARE(s.state().preferences().preferredShortcut(), shiftCommandP);
    QTRY_COMPARE(s.recorder()->shortcutLabel()->text(), QStringLiteral("⇧⌘P"));
    QVERIFY(!s.f.defaults->contains(QStringLiteral("preferredShortcut")));

    // The old shortcut still opens the panel from another application.
    s.closeSettings();
    const auto other = anotherApplication();
    QVERIFY(other->isReady());
    QVERIFY(press(QStringLiteral("super+shift+p")));
    QTRY_COMPARE_WITH_TIMEOUT(s.f.presented, 1, 5000);
}

void tst_ShortcutRecording::hotKeyWorksWhileARecordingWaitsInTheBackground() {
    Session s;
    QVERIFY(s.openSettings());
    s.startRecording();
    QVERIFY(s.hotkey->isSuspended());

    // The user goes to another application with the recording still waiting: the hot key is back.
    const auto other = anotherApplication();
    QVERIFY(other->isReady());
    QTRY_VERIFY_WITH_TIMEOUT(!s.hotkey->isSuspended(), 5000);
    QVERIFY(s.recording());
    QVERIFY(press(QStringLiteral("super+shift+p")));
    QTRY_COMPARE_WITH_TIMEOUT(s.f.presented, 1, 5000);

    // Back in the settings the recording listens again and takes the next combination.
    s.controller.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.controller.window(), 5000));
    QTRY_VERIFY(s.hotkey->isSuspended());
    QVERIFY(press(QStringLiteral("ctrl+alt+k")));
    QTRY_VERIFY(!s.recording());
    QCOMPARE(s.state().preferences().preferredShortcut(), controlOptionK);
    QVERIFY(!s.hotkey->isSuspended());
    QVERIFY(s.hotkey->isRegistered());
}

QTEST_MAIN(tst_ShortcutRecording)
#include "tst_ShortcutRecording.moc"
