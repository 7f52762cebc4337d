// Hot-key press to the picker panel painted with its search field focused, with a library of
// 10,000 prompts: the process's own state over the real desktop services (AT-SPI, EWMH, the X11
// grab, the tray, the panel's window hooks; the library and the account are stand-ins holding
// the prompts), a real target application focused, the shortcut pressed through XTest. Runs
// under the test harness's desktop: tests/harness/run-tests.sh BUILD -R bench_HotkeyPanel -V.
#include "State/AppState.h"
#include "System/linux/LinuxSystem.h"
#include "UI/Picker/MenuBarController.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerSearchField.h"
#include "support/FakeAccount.h"
#include "support/FakeLibrary.h"
#include "support/TargetProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// Key strokes through XTest on a connection of their own, as another input source would send.
class Keyboard {
public:
    // Looks up the keycodes in a fixed order that the methods below rely on: index 0 is Super, 1
    // is Shift and 2 is P.
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)) {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        for (xcb_keysym_t sym : {XK_Super_L, XK_Shift_L, XK_p}) {
            xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
            // A symbol can sit on several keys; the first is taken. A missing one is stored as 0,
            // so that the indexes still hold.
            m_codes.push_back(codes ? codes[0] : 0);
            std::free(codes);
        }
        xcb_key_symbols_free(symbols);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~Keyboard() { xcb_disconnect(m_connection); }
    // Returns only once the server has handled the stroke, so successive strokes arrive in the
    // order they were sent.
    void send(uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        xcb_aux_sync();
    }
    void holdModifiers() {
        send(XCB_KEY_PRESS, m_codes[0]);
        send(XCB_KEY_PRESS, m_codes[1]);
    }
    void pressP() { send(XCB_KEY_PRESS, m_codes[2]); }
    // Lets go in the reverse order of pressing, the letter first and the modifiers after it.
    void releaseAll() {
        send(XCB_KEY_RELEASE, m_codes[2]);
        send(XCB_KEY_RELEASE, m_codes[1]);
        send(XCB_KEY_RELEASE, m_codes[0]);
    }

private:
    // Asks for something that needs a reply and waits for it. The server handles one connection's
    // requests in order, so the reply shows that the strokes sent before it have been processed.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    std::vector<xcb_keycode_t> m_codes;
};

// Notes when the panel is painted.
class PaintWatch final : public QObject {
public:
    // Borrowed; it must be set before the filter is installed, as the first paint reads it
    // unchecked.
    QElapsedTimer* clock = nullptr;
    // Nanoseconds on that clock, or -1 while no paint has been seen. The measuring loop resets it
    // before each press.
    qint64 paintedAt = -1;

protected:
    // Keeps the first paint after a reset and ignores later ones. A filter runs before the widget
    // handles the event, so this is the moment painting begins. Returning false lets the paint go
    // ahead.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && paintedAt < 0) paintedAt = clock->nsecsElapsed();
        return false;
    }
};

// Titles cycle through 97 topics and category ids through c0 to c39, which match the 40 categories
// made in main().
QList<PromptItem> library(int count) {
    QList<PromptItem> prompts;
    prompts.reserve(count);
    for (int i = 0; i < count; ++i)
        prompts.append(PromptItem{QStringLiteral("p%1").arg(i), QStringLiteral("Prompt %1 about topic %2").arg(i).arg(i % 97),
                                  QStringLiteral("Write about {{subject}} in the style of number %1.").arg(i),
                                  QStringLiteral("c%1").arg(i % 40), i % 13, std::nullopt});
    return prompts;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::printf("bench_HotkeyPanel: needs the harness's X11 desktop; no figures\n");
        return 1;
    }
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Benchmark Target"));
    if (!target.isReady()) {
        std::printf("bench_HotkeyPanel: the target application did not start\n");
        return 1;
    }

    // Starts from the real services and swaps in the library and the account. All replacements
    // have to be done before the services are moved into the state below.
    AppState::Services services = AppState::makeSystemServices();
    auto prompts = std::make_shared<FakeLibrary>(Sleeper::system());
    prompts->promptList = library(10000);
    for (int c = 0; c < 40; ++c)
        prompts->categoryList.append(PromptCategory{QStringLiteral("c%1").arg(c), QStringLiteral("Category %1").arg(c), std::nullopt, c, std::nullopt});
    auto account = std::make_shared<FakeAccount>(Sleeper::system());
    account->user = KestavineUserSession{QStringLiteral("uid-1"), QStringLiteral("a@example.com"), std::nullopt, std::nullopt};
    services.libraryStore = prompts;
    services.authService = account;
    // Real-looking cloud values, so the picker shows its results rather than the configuration message.
    services.configuration.firebase.apiKey = QStringLiteral("api-key");
    services.configuration.firebase.googleAppID = QStringLiteral("1:2:ios:3");
    services.configuration.firebase.clientID = QStringLiteral("client.apps.googleusercontent.com");
    services.configuration.firebase.reversedClientID = QStringLiteral("com.googleusercontent.apps.client");
    // Built from the configuration, so it comes after the values above are filled in.
    services.firebaseBootstrap = std::make_shared<FirebaseBootstrap>(services.configuration);
    AppState state(std::move(services));
    LinuxSystem& system = LinuxSystem::shared();
    MenuBarController controller(
        MenuBarController::Roles{system.trayIcon, system.outsideClicks, system.compositor, system.panelHooks});
    // The state opens and closes the panel through these two callbacks, which lead straight to the
    // controller.
    state.presentPaletteAction = [&controller] { controller.showPicker(); };
    state.dismissPaletteAction = [&controller] { controller.closePicker(); };
    controller.configure(state);
    MenuBarPickerPanel& panel = *controller.panel();
    // A first showing saves its picture, to see what was measured.
    auto saveShot = [&panel] { panel.grab().save(QStringLiteral(KESTAVINE_BINARY_DIR "/bench/hotkey-panel.png")); };
    // May be null if the view has no such field; the loop below then never sees it focused and
    // ends in the timeout message.
    PickerSearchField* search = panel.contentView()->findChild<PickerSearchField*>();
    // In either case the panel would show something other than the results, and its time would say
    // nothing about them.
    if (state.configurationIssue() || !state.permissions().accessibilityGranted()) {
        std::printf("bench_HotkeyPanel: the picker would not show its results (configuration or permissions); no figures\n");
        return 1;
    }

    QElapsedTimer clock;
    PaintWatch watch;
    watch.clock = &clock;
    // The filter sees the events of the panel widget itself, not those of its children.
    panel.installEventFilter(&watch);
    Keyboard keyboard;
    constexpr int presses = 25;
    std::vector<double> ms;
    // The two negative rounds warm things up and are not recorded, so 27 presses give 25 figures.
    for (int press = -2; press < presses; ++press) {
        // Hands the focus back to the target, so that each press starts from another application
        // being active.
        target.focus(QStringLiteral("line"));
        QThread::msleep(100);
        QCoreApplication::processEvents();
        // The modifiers go down before the clock starts; only the letter that completes the
        // shortcut is timed.
        keyboard.holdModifiers();
        QCoreApplication::processEvents();
        watch.paintedAt = -1;
        clock.start();
        keyboard.pressP();
        qint64 doneAt = -1;
        // Handles events without sleeping between passes, so no pause is added to the result.
        // Painting and focus can come in either order, and both are needed before the loop ends,
        // within 3 seconds.
        while (clock.elapsed() < 3000 && doneAt < 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const bool focused = panel.isActiveWindow() && search && search->hasFocus();
            // The clock is read after the events have been handled, so the figure covers the
            // painting itself and not just its start.
            if (watch.paintedAt >= 0 && focused) doneAt = std::max(watch.paintedAt, clock.nsecsElapsed());
        }
        // Comes before the failure check, so that giving up does not leave the keys held down on
        // the display.
        keyboard.releaseAll();
        if (doneAt < 0) {
            std::printf("bench_HotkeyPanel: the panel did not come up with its search field focused within 3 s\n");
            return 1;
        }
        if (press >= 0) ms.push_back(double(doneAt) / 1e6);
        // Taken after the time is recorded, so grabbing and saving the picture do not count.
        if (press == 0) saveShot();
        // The next press has to find the panel closed to measure an opening.
        controller.closePicker();
        QThread::msleep(50);
        QCoreApplication::processEvents();
    }
    std::sort(ms.begin(), ms.end());
    // With 25 sorted times the median is index 12 and the p90 is index 25 * 9 / 10 = 22, the third
    // largest.
    std::printf("bench_HotkeyPanel: hot-key press (XTest) to the panel painted with its search field focused, "
                "10,000 prompts, %d presses: median %.1f ms, min %.1f ms, p90 %.1f ms, max %.1f ms "
                "(target: median at most 50 ms)\n",
                presses, ms[ms.size() / 2], ms.front(), ms[ms.size() * 9 / 10], ms.back());
    return 0;
}
