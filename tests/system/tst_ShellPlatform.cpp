/*
 * Drives the tray icon, panel windows, compositor check and click monitor against a live X server
 * and window manager. Real pointer events come from xdotool, and window states, the active window
 * and icon positions are read back through a probe. Those answers arrive asynchronously, so
 * expected changes are polled with a timeout, while things that must not happen get a fixed wait
 * before the check. Each test builds its own objects, but they share one desktop.
 */
#include "System/linux/QtTrayIcon.h"
#include "System/linux/X11CompositorStatus.h"
#include "System/linux/X11Display.h"
#include "System/linux/X11OutsideClickMonitor.h"
#include "System/linux/X11PanelWindowHooks.h"
#include "UI/Picker/MenuBarController.h"
#include "support/DesktopProbe.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

namespace {
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A program that fails to start or runs past ten seconds makes waitForFinished return false,
    // so a missing xdotool fails the calling test.
    return process.waitForFinished(10000) && process.exitCode() == 0;
}
bool clickAt(QPoint point, int button = 1) {
    // Move and click are chained in one xdotool run, so the pointer is in place before the press.
    // Button 1 is left, 2 middle and 3 right.
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QString::number(button)});
}

// Takes a single snapshot without waiting; callers poll it because the window manager applies
// states some time after they are requested.
bool hasPanelStates(xcb_window_t window) {
    DesktopProbe probe;
    const QList<xcb_atom_t> states = probe.windowStates(window);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"})
        if (!states.contains(probe.atom(name))) return false;
    // openbox keeps "sticky" as the desktop of all desktops.
    return states.contains(probe.atom("_NET_WM_STATE_STICKY")) || probe.desktopOf(window) == 0xFFFFFFFF;
}

// Another client on a connection of its own that owns a selection while it lives.
class SelectionOwner {
public:
    explicit SelectionOwner(const char* selection) : m_connection(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        // The window is never mapped; it exists only because a selection must be owned by a
        // window.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        auto cookie = xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(selection)), selection);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        xcb_set_selection_owner(m_connection, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        // The reply is thrown away. Waiting for it flushes the buffered requests and proves the
        // server has handled them, so the selection is owned when the constructor returns.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    // Closing the connection destroys the window, and the server then clears the selection without
    // an explicit release.
    ~SelectionOwner() { xcb_disconnect(m_connection); }

private:
    xcb_connection_t* m_connection;
};

// Returns a hidden window without a parent, so the caller owns it. It covers x 600 to 899 and y
// 300 to 499.
QWidget* panelLikeWindow() {
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->resize(300, 200);
    window->move(600, 300);
    return window;
}
} // namespace

// The platform roles of the tray controller against the harness's X server and openbox.
class tst_ShellPlatform : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void compositorIsTheOwnerOfTheScreensSelection();
    void panelStatesHoldAtEveryShowingAndActivationTakesTheKeyboard();
    void statesAskedOfAShownWindowToo();
    void outsideClicksSkipOurOwnWindowsAndTheTrayIcon();
    void trayIconReportsItsGeometryAndEveryPressIsAClick();
};

void tst_ShellPlatform::initTestCase() {
    // A skip raised here skips every test in the class.
    if (!X11Display::qtConnection()) QSKIP("needs an X display (run through tests/harness/run-tests.sh)");
}

void tst_ShellPlatform::compositorIsTheOwnerOfTheScreensSelection() {
    X11CompositorStatus compositor;
    QVERIFY(!compositor.isCompositing());
    {
        SelectionOwner other("_NET_WM_CM_S1");
        QVERIFY2(!compositor.isCompositing(), "another screen's compositor is not ours");
    }
    {
        SelectionOwner picom("_NET_WM_CM_S0");
        // Checked once without polling, since the constructor has already waited for the server.
        QVERIFY(compositor.isCompositing());
    }
    // Polled, because the server handles the closed connection some time after the disconnect call
    // returns.
    QTRY_VERIFY(!compositor.isCompositing());
}

void tst_ShellPlatform::panelStatesHoldAtEveryShowingAndActivationTakesTheKeyboard() {
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Activation Target"));
    QVERIFY(target.isReady());
    std::unique_ptr<QWidget> panel(panelLikeWindow());
    X11PanelWindowHooks hooks;
    DesktopProbe probe;
    // The second round shows the same window again, which fails if the states are set only for the
    // first showing.
    for (int showing = 0; showing < 2; ++showing) {
        // Another application must hold the keyboard first, otherwise showing the panel without
        // activation would prove nothing.
        target.focus(QStringLiteral("line"));
        QTRY_COMPARE_WITH_TIMEOUT(probe.activeWindow(), target.window(), 5000);
        panel->setAttribute(Qt::WA_ShowWithoutActivating, true);
        // Forces creation of the native window; before that windowHandle() is null and the next
        // line would dereference it.
        panel->winId();
        hooks.prepareForShowing(*panel->windowHandle());
        panel->show();
        const auto id = xcb_window_t(panel->winId());
        QTRY_VERIFY_WITH_TIMEOUT(hasPanelStates(id), 3000);
        // An unwanted activation would come late, so the check waits instead of passing too early.
        QTest::qWait(200);
        QCOMPARE(probe.activeWindow(), target.window());

        hooks.activate(*panel->windowHandle());
        // The probe gives the desktop's view and isActiveWindow() gives Qt's, which follows only
        // once the focus event is processed.
        QTRY_COMPARE_WITH_TIMEOUT(probe.activeWindow(), id, 3000);
        QTRY_VERIFY(panel->isActiveWindow());
        // The window manager drops the states of a withdrawn window; the next showing sets them again.
        panel->hide();
        QTRY_VERIFY_WITH_TIMEOUT(probe.windowStates(id).isEmpty(), 3000);
    }
}

void tst_ShellPlatform::statesAskedOfAShownWindowToo() {
    std::unique_ptr<QWidget> panel(panelLikeWindow());
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    const auto id = xcb_window_t(panel->winId());
    DesktopProbe probe;
    // Confirms the window starts without this state, so finding it later is due to the hooks.
    QVERIFY(!probe.windowStates(id).contains(probe.atom("_NET_WM_STATE_SKIP_TASKBAR")));
    X11PanelWindowHooks hooks;
    hooks.prepareForShowing(*panel->windowHandle());
    QTRY_VERIFY_WITH_TIMEOUT(hasPanelStates(id), 3000);
}

void tst_ShellPlatform::outsideClicksSkipOurOwnWindowsAndTheTrayIcon() {
    TrayHost tray;
    QVERIFY(tray.isRunning());
    QtTrayIcon icon;
    icon.setIcon(MenuBarController::trayGlyphIcon());
    icon.show();
    DesktopProbe iconProbe;
    QTRY_COMPARE_WITH_TIMEOUT(iconProbe.viewableIconsOf(QCoreApplication::applicationPid()).size(), 1, 5000);
    // The icon's centre is copied into the case table below, so its position has to be known
    // before then.
    QTRY_VERIFY_WITH_TIMEOUT(icon.anchor().icon.x() > 0, 3000);
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Outside Click Target"));
    QVERIFY(target.isReady());
    std::unique_ptr<QWidget> own(panelLikeWindow());
    own->show();
    QVERIFY(QTest::qWaitForWindowExposed(own.get()));

    X11OutsideClickMonitor monitor(QCoreApplication::applicationPid());
    int presses = 0;
    // The token is declared after the counter and the monitor, so it is destroyed before both on
    // any early return.
    auto token = monitor.addMouseDownMonitor([&] { ++presses; });
    QVERIFY(token);
    DesktopProbe probe;
    QRect targetFrame;
    // The frame stays empty when no window matches the id, which the next check catches.
    for (const auto& w : probe.windowsOf(target.pid()))
        if (w.id == target.window()) targetFrame = w.geometry;
    QVERIFY(!targetFrame.isEmpty());
    const QPoint inTarget = targetFrame.topLeft() + QPoint(15, 15);
    // Our window stays on top, so an overlap would send it the press meant for the target.
    QVERIFY(!own->frameGeometry().contains(inTarget));

    struct Case {
        const char* what;
        QPoint where;
        int button;
        int reported;
    };
    const Case cases[] = {{"left press into another application", inTarget, 1, 1},
                          {"right press into another application", inTarget, 3, 1},
                          {"middle press", inTarget, 2, 0},
                          {"press into our own window", own->frameGeometry().center(), 1, 0},
                          {"press on our tray icon, embedded in the tray", icon.anchor().icon.center().toPoint(), 1, 0}};
    for (const Case& c : cases) {
        const int before = presses;
        QVERIFY(clickAt(c.where, c.button));
        // Three cases expect no report, which leaves nothing to poll for; the wait also lets a
        // duplicate report show up.
        QTest::qWait(300);
        QVERIFY2(presses - before == c.reported, c.what);
    }
    // Dropping the token ends the monitor.
    token.reset();
    QVERIFY(clickAt(inTarget));
    QTest::qWait(300);
    // The cases add up to 1 + 1 + 0 + 0 + 0 = 2, so the press after the reset must add nothing.
    QCOMPARE(presses, 2);
}

void tst_ShellPlatform::trayIconReportsItsGeometryAndEveryPressIsAClick() {
    TrayHost tray;
    QVERIFY(tray.isRunning());
    QtTrayIcon icon;
    int clicks = 0;
    icon.setClickHandler([&] { ++clicks; });
    icon.setIcon(MenuBarController::trayGlyphIcon());
    icon.setToolTip(QStringLiteral("Kestavine"));
    icon.show();
    DesktopProbe probe;
    QTRY_COMPARE_WITH_TIMEOUT(probe.viewableIconsOf(QCoreApplication::applicationPid()).size(), 1, 5000);
    // Qt learns where the tray put the icon from the embedding's messages, a moment after; the
    // tray may still move it while it lays itself out.
    const auto embedded = [&] {
        // Asks again on each call, so a retry sees the icon's latest position; no icon gives a
        // null rectangle.
        const auto icons = probe.viewableIconsOf(QCoreApplication::applicationPid());
        return icons.isEmpty() ? QRectF() : QRectF(icons.first().geometry);
    };
    // Both sides are evaluated afresh on each retry, so this passes once Qt and the probe agree.
    QTRY_VERIFY_WITH_TIMEOUT(icon.anchor().icon == embedded(), 5000);
    const TrayAnchor anchor = icon.anchor();
    QCOMPARE(anchor.availableArea, QRectF(QGuiApplication::primaryScreen()->availableGeometry()));

    // Left and right, and a second press as soon as a double click would come.
    const QPoint centre = anchor.icon.center().toPoint();
    QVERIFY(clickAt(centre, 1));
    QTRY_COMPARE(clicks, 1);
    // Counts as a click of its own even if it is delivered as a double click, taking the total
    // from 1 to 2.
    QVERIFY(clickAt(centre, 1));
    QTRY_COMPARE(clicks, 2);
    QVERIFY(clickAt(centre, 3));
    QTRY_COMPARE(clicks, 3);
    QVERIFY(clickAt(centre, 3));
    QTRY_COMPARE(clicks, 4);
    QVERIFY(clickAt(centre, 2));
    // The middle button must not count, so the total is still 4 after the wait.
    QTest::qWait(300);
    QCOMPARE(clicks, 4);

    // With the tray gone the anchor falls back to the last click.
    tray.stop();
    QTRY_VERIFY_WITH_TIMEOUT(probe.viewableIconsOf(QCoreApplication::applicationPid()).isEmpty(), 5000);
    // Every press landed on this same point, so the expected anchor is a zero-sized rectangle
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(icon.anchor().icon, QRectF(QPointF(centre), QSizeF(0, 0)), 5000);
}

// Creates the QApplication that the widgets need and runs the test slots in the order they are
// declared.
QTEST_MAIN(tst_ShellPlatform)
#include "tst_ShellPlatform.moc"
