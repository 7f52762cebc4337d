/*
 * Drives X11FocusEventMonitor with XTest input and property changes sent over a second xcb
 * connection, so they arrive through the X server as another client's would. initTestCase puts up
 * two windows that the tests share: a foreign one over x 0 to 299 and the process's own over x 700
 * to 999. Each test builds its own monitor, and the release tests steer pointer and focus to one
 * of the windows before they send input and count callbacks. The token from a registration has to
 * be kept for as long as reports are wanted.
 */
#include "System/linux/X11FocusEventMonitor.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <cstring>

// The focus-tracking sources on the harness's display: releases over another client's window are
// reported, releases over this process's own window are not, and active-window changes are seen.
class tst_X11FocusEventMonitor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void releasesOverAnotherApplicationAreReported();
    void releasesOverOwnWindowAreIgnored();
    void activeWindowChangesAreObserved();

private:
    xcb_atom_t atom(const char* name);
    void pointerTo(int x, int y);
    void click(uint8_t button);
    void pressKey();
    void settle();

    // Stays null when initTestCase skips, which is why cleanupTestCase tests it before
    // disconnecting.
    xcb_connection_t* m_other = nullptr; // stands for another application
    xcb_window_t m_root = 0;
    // Never destroyed explicitly: the server removes it when m_other disconnects.
    xcb_window_t m_foreign = 0;
    QWidget* m_own = nullptr;
};

xcb_atom_t tst_X11FocusEventMonitor::atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(m_other, xcb_intern_atom(m_other, 0, uint16_t(strlen(name)), name), nullptr);
    // A failed request has no reply; 0 is the protocol's "no atom".
    const xcb_atom_t a = reply ? reply->atom : 0;
    free(reply);
    return a;
}

void tst_X11FocusEventMonitor::initTestCase() {
    if (!std::getenv("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display (run the tests through tests/harness/run-tests.sh)");
    m_other = xcb_connect(nullptr, nullptr);
    // xcb_connect doesn't return null on failure, so the error state has to be asked for.
    QVERIFY(!xcb_connection_has_error(m_other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_other)).data;
    m_root = screen->root;

    // A plain window at the top left owned by "process 1".
    m_foreign = xcb_generate_id(m_other);
    // The values must follow the bit order of the mask: back pixel first, then override-redirect.
    // Override-redirect keeps the window manager from moving or framing the window, so it really
    // covers (0,0) to (299,299).
    const uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(m_other, XCB_COPY_FROM_PARENT, m_foreign, m_root, 0, 0, 300, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    // Differs from the pid handed to the monitors, so the window counts as another application's.
    const uint32_t pid = 1;
    xcb_change_property(m_other, XCB_PROP_MODE_REPLACE, m_foreign, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(m_other, m_foreign);
    // xcb only queues requests; without the flush the window might not be mapped yet when the
    // tests begin.
    xcb_flush(m_other);

    // Our own window at the far right.
    m_own = new QWidget;
    m_own->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_own->setGeometry(700, 0, 300, 300);
    m_own->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_own));
    settle();
}

void tst_X11FocusEventMonitor::cleanupTestCase() {
    delete m_own;
    if (m_other) xcb_disconnect(m_other);
}

void tst_X11FocusEventMonitor::settle() {
    // The reply can only come after the server has handled everything sent earlier on this
    // connection, and waiting for it also flushes the queue. The wait below then runs this
    // process's event loop so that resulting events can be delivered.
    free(xcb_get_input_focus_reply(m_other, xcb_get_input_focus(m_other), nullptr)); // a round trip
    QTest::qWait(100);
}

void tst_X11FocusEventMonitor::pointerTo(int x, int y) {
    // For motion, a detail of 0 means absolute coordinates, here relative to the root window.
    xcb_test_fake_input(m_other, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, int16_t(x), int16_t(y), 0);
    settle();
}

void tst_X11FocusEventMonitor::click(uint8_t button) {
    // Press and release go out as a pair, yet the tests expect one report per click: the press
    // adds nothing.
    xcb_test_fake_input(m_other, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_other, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void tst_X11FocusEventMonitor::pressKey() {
    // Any key code the server knows; 38 is "a" on the usual layouts.
    xcb_test_fake_input(m_other, XCB_KEY_PRESS, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_other, XCB_KEY_RELEASE, 38, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    settle();
}

void tst_X11FocusEventMonitor::releasesOverAnotherApplicationAreReported() {
    X11FocusEventMonitor monitor(QCoreApplication::applicationPid());
    int releases = 0;
    auto token = monitor.addInputReleaseMonitor([&] { ++releases; });
    QVERIFY2(token, "XInput 2.1 raw events are not available on this display");

    // Inside the foreign window. The focus is moved there as well, because a key release has no
    // position of its own to tell whose it is.
    pointerTo(150, 150);
    xcb_set_input_focus(m_other, XCB_INPUT_FOCUS_POINTER_ROOT, m_foreign, XCB_CURRENT_TIME);
    settle();
    click(1);
    QTRY_COMPARE(releases, 1);
    click(3);
    QTRY_COMPARE(releases, 2);
    click(2); // the middle button is not tracked
    pressKey();
    QTRY_COMPARE(releases, 3);
    // The comparison above returns as soon as it sees 3, so a late report, such as one for the
    // middle button, would only show after a further wait.
    QTest::qWait(100);
    QCOMPARE(releases, 3);

    // Released token: no more reports.
    token.reset();
    click(1);
    // Nothing can be polled for when no report is expected, so the test gives a stray one time to
    // arrive.
    QTest::qWait(150);
    QCOMPARE(releases, 3);
}

void tst_X11FocusEventMonitor::releasesOverOwnWindowAreIgnored() {
    X11FocusEventMonitor monitor(QCoreApplication::applicationPid());
    int releases = 0;
    auto token = monitor.addInputReleaseMonitor([&] { ++releases; });
    QVERIFY(token);
    // x 850 lies within the own window's 700 to 999.
    pointerTo(850, 150);
    m_own->activateWindow();
    // Sets the focus directly as well, so the test doesn't depend on the window manager granting
    // activateWindow.
    xcb_set_input_focus(m_other, XCB_INPUT_FOCUS_POINTER_ROOT, xcb_window_t(m_own->winId()), XCB_CURRENT_TIME);
    settle();
    click(1);
    pressKey();
    QTest::qWait(200);
    QCOMPARE(releases, 0);

    // The same monitor reports again once the pointer and focus are elsewhere.
    pointerTo(150, 150);
    click(1);
    QTRY_COMPARE(releases, 1);
}

void tst_X11FocusEventMonitor::activeWindowChangesAreObserved() {
    X11FocusEventMonitor monitor(QCoreApplication::applicationPid());
    int activations = 0;
    auto token = monitor.addActivationObserver([&] { ++activations; });
    QVERIFY(token);
    // Normally the window manager writes this root property. The test writes it itself, so no real
    // activation is needed.
    xcb_change_property(m_other, XCB_PROP_MODE_REPLACE, m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1,
                        &m_foreign);
    settle();
    // At least one, not exactly one: a window manager may write the same property too. The count
    // reached is then the baseline for the check below.
    QTRY_VERIFY(activations >= 1);
    const int seen = activations;
    // Another property of the root is not an activation.
    const uint32_t value = 7;
    xcb_change_property(m_other, XCB_PROP_MODE_REPLACE, m_root, atom("KESTAVINE_TEST_PROPERTY"), XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    settle();
    QCOMPARE(activations, seen);
}

QTEST_MAIN(tst_X11FocusEventMonitor)
#include "tst_X11FocusEventMonitor.moc"
