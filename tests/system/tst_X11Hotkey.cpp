/*
 * Checks on a live X display that HotkeyService turns a key combination into one handler call,
 * whatever locks are on, and that it refuses a combination another client holds. Strokes come from
 * xdotool, and ForeignKeyGrab plays the competing client. The tests share the one
 * HotkeyService::shared(), where a new registration takes the place of the previous one, so each
 * test registers what it needs before pressing keys.
 */
#include "Services/Local/HotkeyService.h"
#include "System/linux/X11Display.h"
#include "support/X11TestInput.h"

#include <QGuiApplication>
#include <QTest>

#include <xcb/xcb.h>

#define XK_LATIN1
#include <X11/keysymdef.h>

#include <cstdlib>

namespace {
const KeyboardShortcut shiftCommandP = KeyboardShortcut::defaultShortcut();
// Pressed below as ctrl+alt+k, so the option flag corresponds to Alt here.
const KeyboardShortcut controlOptionK{40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag};

// xdotool runs as a process of its own: the key strokes come through XTest like a user's.
void xdotool(const QStringList& arguments) { QVERIFY2(X11TestInput::xdotool(arguments), qPrintable(arguments.join(' '))); }

// The pointer query also reports Shift, Ctrl and mouse buttons. Only the Caps Lock bit and Mod2,
// where Num Lock usually sits, are kept. A failed query reads as 0, the same as no lock.
quint16 lockState() {
    xcb_connection_t* c = X11Display::qtConnection();
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, X11Display::rootWindow()), nullptr);
    const quint16 mask = reply ? reply->mask : 0;
    std::free(reply);
    return mask & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
}
} // namespace

class tst_X11Hotkey : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pressReachesTheHandlerOnce_data();
    void pressReachesTheHandlerOnce();
    void newShortcutReplacesTheOld();
    void combinationHeldByAnotherClientIsRefused_data();
    void combinationHeldByAnotherClientIsRefused();
    void waylandSessionLeavesItUnregistered();
};

void tst_X11Hotkey::initTestCase() {
    if (!X11Display::qtConnection()) QSKIP("needs an X display (run through tests/harness/run-tests.sh)");
    // The tests toggle the locks by key press, so one that was already on would be switched off
    // instead.
    QCOMPARE(lockState(), quint16(0));
}

void tst_X11Hotkey::pressReachesTheHandlerOnce_data() {
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("no lock") << QStringList{};
    QTest::newRow("caps lock") << QStringList{"Caps_Lock"};
    QTest::newRow("num lock") << QStringList{"Num_Lock"};
    QTest::newRow("caps lock and num lock") << QStringList{"Caps_Lock", "Num_Lock"};
}

// X compares a key grab's modifiers exactly, so Super+Shift+P with Caps Lock on is a different
// combination from the plain one. The rows check that the shortcut works in each lock state.
void tst_X11Hotkey::pressReachesTheHandlerOnce() {
    QFETCH(QStringList, locks);
    int calls = 0;
    QVERIFY(HotkeyService::shared().registerShortcut(shiftCommandP, [&] { ++calls; }));
    for (const QString& lock : locks) xdotool({"key", lock});
    // A second press of a lock key turns it off again. The guard also runs when a failed check
    // returns early, so the next test doesn't inherit the lock.
    auto restoreLocks = qScopeGuard([&] {
        for (const QString& lock : locks) xdotool({"key", lock});
    });
    // Waits for the toggles to reach the server before the shortcut is pressed; with no locks both
    // sides are false at once.
    QTRY_COMPARE(lockState() != 0, !locks.isEmpty());

    xdotool({"key", "super+shift+p"});
    QTRY_COMPARE(calls, 1);
    xdotool({"key", "shift+p"});  // without Super: not the shortcut
    QTest::qWait(300);
    QCOMPARE(calls, 1);
}

void tst_X11Hotkey::newShortcutReplacesTheOld() {
    QStringList seen;
    QVERIFY(HotkeyService::shared().registerShortcut(shiftCommandP, [&] { seen.append("old"); }));
    QVERIFY(HotkeyService::shared().registerShortcut(controlOptionK, [&] { seen.append("new"); }));
    // The old combination goes first: were it still held, "old" would be the first entry and the
    // list could never equal {"new"}.
    xdotool({"key", "super+shift+p"});
    xdotool({"key", "ctrl+alt+k"});
    QTRY_COMPARE(seen, QStringList{"new"});
    QTest::qWait(300);
    QCOMPARE(seen, QStringList{"new"});
}

void tst_X11Hotkey::combinationHeldByAnotherClientIsRefused_data() {
    QTest::addColumn<quint16>("heldModifiers");
    QTest::newRow("the plain combination") << quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4);
    // Only the variant with Caps Lock is taken here, while the plain combination is free. The
    // registration must still fail as a whole.
    QTest::newRow("its caps lock variant") << quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4 | XCB_MOD_MASK_LOCK);
}

void tst_X11Hotkey::combinationHeldByAnotherClientIsRefused() {
    QFETCH(quint16, heldModifiers);
    int calls = 0;
    QVERIFY(HotkeyService::shared().registerShortcut(controlOptionK, [] {}));  // frees ours
    {
        // The block ends the other client's grabs, which the last step relies on.
        ForeignKeyGrab other;
        QVERIFY(other.grab(XK_p, heldModifiers));
        QVERIFY(!HotkeyService::shared().registerShortcut(shiftCommandP, [&] { ++calls; }));
        QVERIFY(!HotkeyService::shared().isRegistered());
        // The variants we did take before the refusal were released again.
        ForeignKeyGrab third;
        // Flips only the Caps Lock bit: Shift+Mod4 is 0x41 and becomes 0x43, and the other row
        // goes from 0x43 to 0x41. This grab can succeed only if the service no longer holds that
        // variant.
        QVERIFY(third.grab(XK_p, heldModifiers ^ XCB_MOD_MASK_LOCK));
        // A later valid registration works.
        QVERIFY(HotkeyService::shared().registerShortcut(controlOptionK, [&] { ++calls; }));
        xdotool({"key", "ctrl+alt+k"});
        QTRY_COMPARE(calls, 1);
    }
    // Once the other client is gone the combination is free.
    QVERIFY(HotkeyService::shared().registerShortcut(shiftCommandP, [&] { ++calls; }));
    xdotool({"key", "super+shift+p"});
    // One call from ctrl+alt+k above plus this one; the refused handler has added nothing.
    QTRY_COMPARE(calls, 2);
}

void tst_X11Hotkey::waylandSessionLeavesItUnregistered() {
    // The X display stays reachable, so it is this variable that makes the registration fail.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    auto restore = qScopeGuard([] { qunsetenv("WAYLAND_DISPLAY"); });
    QVERIFY(!HotkeyService::shared().registerShortcut(shiftCommandP, [] {}));
    QVERIFY(!HotkeyService::shared().isRegistered());
}

QTEST_MAIN(tst_X11Hotkey)
#include "tst_X11Hotkey.moc"
