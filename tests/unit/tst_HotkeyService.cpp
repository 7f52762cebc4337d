/*
 * Checks how a global shortcut is taken, released, suspended and delivered, and how Mac key codes
 * and modifier masks translate to X11. The service tests hand HotkeyService a fake grabber, which
 * logs grabs and releases, can refuse chosen combinations and simulates presses; a handler then
 * runs on a later turn of the event loop, so the tests process events before counting calls. The
 * translation tests call the table and the X11 grabber's mapping directly. The real grabber is
 * used just without a display, where registration has to fail.
 */
#include "Services/Local/HotkeyService.h"
#include "System/linux/MacKeyCodeTable.h"
#include "System/linux/X11HotkeyGrabber.h"
#include "support/FakeHotkeyGrabber.h"

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/keysymdef.h>

#include <QTest>

class tst_HotkeyService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pressRunsTheHandlerLaterOnce();
    void newRegistrationReleasesTheOldOne();
    void refusedShortcutIsReportedAndInert();
    void suspendedWhileTheRecorderListens();
    void registeringWhileSuspendedOnlyChecks();
    void resumeRetakesOrReports();
    void keyCodeTable_data();
    void keyCodeTable();
    void keyCodeTableReadsBack();
    void keyCodeOfAReportedKey_data();
    void keyCodeOfAReportedKey();
    void modifierMapping();
    void withoutAnXDisplayNothingIsRegistered();
};

namespace {
// The fake sees a key code and a Carbon-style mask: command is 0x100, shift 0x200, option 0x800
// and control 0x1000, so shift and command together give 0x300.
constexpr quint32 kP = 35;
const KeyboardShortcut shiftCommandP = KeyboardShortcut::defaultShortcut();  // hot-key mask 0x300
const KeyboardShortcut optionSpace{49, KeyboardShortcut::optionFlag};        // 0x800
} // namespace

void tst_HotkeyService::pressRunsTheHandlerLaterOnce() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    // The reference is taken before the move. The service owns the grabber from then on, so fake
    // is usable as long as service lives.
    FakeHotkeyGrabber& fake = *grabber;
    HotkeyService service(std::move(grabber));
    int calls = 0;
    QVERIFY(service.registerShortcut(shiftCommandP, [&] { ++calls; }));
    QVERIFY(service.isRegistered());
    QVERIFY(fake.press(kP, 0x300));
    QCOMPARE(calls, 0);  // acknowledged first, handled in a task of its own
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);

    // The same shortcut again: released, taken again, and one press is still one call.
    QVERIFY(service.registerShortcut(shiftCommandP, [&] { ++calls; }));
    QCOMPARE(fake.calls, (QList<QString>{"grab 35 300", "ungrab", "grab 35 300"}));
    // The second handler replaced the first: one press raises calls from 1 to 2. Had both stayed
    // connected it would be 3.
    fake.press(kP, 0x300);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 2);
}

void tst_HotkeyService::newRegistrationReleasesTheOldOne() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& fake = *grabber;
    HotkeyService service(std::move(grabber));
    QList<QString> seen;
    service.registerShortcut(shiftCommandP, [&] { seen.append("first"); });
    QVERIFY(service.registerShortcut(optionSpace, [&] { seen.append("second"); }));
    // The press finds no grab for the old combination, which shows it was released and not merely
    // disconnected from its handler.
    QVERIFY(!fake.press(kP, 0x300));
    QVERIFY(fake.press(49, 0x800));
    QCoreApplication::processEvents();
    QCOMPARE(seen, QList<QString>{"second"});
}

void tst_HotkeyService::refusedShortcutIsReportedAndInert() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& fake = *grabber;
    // Must match what the grabber receives for optionSpace, key 49 with mask 0x800, or the refusal
    // would not apply.
    fake.refused.append({49, 0x800});
    HotkeyService service(std::move(grabber));
    int calls = 0;
    QVERIFY(service.registerShortcut(shiftCommandP, [&] { ++calls; }));
    QVERIFY(!service.registerShortcut(optionSpace, [&] { ++calls; }));
    // A refused change does not fall back to the shortcut that worked before; the service is left
    // with none.
    QVERIFY(!service.isRegistered());
    // The old combination was released before the attempt.
    QVERIFY(!fake.press(kP, 0x300));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    // A later valid registration works.
    QVERIFY(service.registerShortcut(shiftCommandP, [&] { ++calls; }));
    fake.press(kP, 0x300);
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
}

void tst_HotkeyService::suspendedWhileTheRecorderListens() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& fake = *grabber;
    HotkeyService service(std::move(grabber));
    int calls = 0;
    QVERIFY(service.registerShortcut(shiftCommandP, [&] { ++calls; }));
    service.suspend();
    QVERIFY(service.isSuspended());
    QVERIFY(!fake.held);  // let go of: the press reaches the focused window instead
    QVERIFY(!fake.press(kP, 0x300));
    // Takes the remembered shortcut again with its handler, without a new registration. The log
    // below therefore shows one more grab of the same combination.
    QVERIFY(service.resume());
    QVERIFY(!service.isSuspended());
    QVERIFY(fake.press(kP, 0x300));
    QCoreApplication::processEvents();
    QCOMPARE(calls, 1);
    QCOMPARE(fake.calls, (QList<QString>{"grab 35 300", "ungrab", "grab 35 300"}));
    QVERIFY(service.resume());  // not suspended: nothing
    QCOMPARE(fake.calls.size(), 3);
}

void tst_HotkeyService::registeringWhileSuspendedOnlyChecks() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& fake = *grabber;
    // Key 40 with control and option, 0x1000 + 0x800 = 0x1800; this is the combination tried
    // below.
    fake.refused.append({40, 0x1800});
    HotkeyService service(std::move(grabber));
    QVERIFY(service.registerShortcut(shiftCommandP, [] {}));
    service.suspend();
    // Accepted, and let go of again until the recorder is done.
    QVERIFY(service.registerShortcut(optionSpace, [] {}));
    QVERIFY(!fake.held);
    QVERIFY(service.isSuspended());
    // Refused while suspended: reported the same way.
    QVERIFY(!service.registerShortcut({40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag}, [] {}));
    // Registered once more, so what resume takes does not depend on what the refusal left behind.
    QVERIFY(service.registerShortcut(optionSpace, [] {}));
    QVERIFY(service.resume());
    // The shortcut accepted last during the suspension is the one taken, not the one held before
    // it.
    QCOMPARE(fake.held, std::optional(FakeHotkeyGrabber::Combination{49, 0x800}));
}

void tst_HotkeyService::resumeRetakesOrReports() {
    auto grabber = std::make_unique<FakeHotkeyGrabber>();
    FakeHotkeyGrabber& fake = *grabber;
    HotkeyService service(std::move(grabber));
    QVERIFY(service.registerShortcut(shiftCommandP, [] {}));
    service.suspend();
    fake.refused.append({kP, 0x300});  // another client took it meanwhile
    // resume reports the refusal through its return value, and the service then counts as not
    // registered. It still keeps the shortcut, which is what the later resume takes without
    // registering again.
    QVERIFY(!service.resume());
    QVERIFY(!service.isRegistered());
    // Once it is free, the next resume takes it (a refusal is not remembered for ever).
    fake.refused.clear();
    service.suspend();
    QVERIFY(service.resume());
    QVERIFY(service.isRegistered());
}

void tst_HotkeyService::keyCodeTable_data() {
    QTest::addColumn<quint32>("macKeyCode");
    QTest::addColumn<quint32>("keysym");  // 0: no key here
    QTest::newRow("A") << 0u << quint32(XK_a);
    QTest::newRow("P") << 35u << quint32(XK_p);
    QTest::newRow("M") << 46u << quint32(XK_m);
    QTest::newRow("return") << 36u << quint32(XK_Return);
    QTest::newRow("tab") << 48u << quint32(XK_Tab);
    QTest::newRow("space") << 49u << quint32(XK_space);
    QTest::newRow("delete is backspace") << 51u << quint32(XK_BackSpace);
    QTest::newRow("escape") << 53u << quint32(XK_Escape);
    QTest::newRow("left") << 123u << quint32(XK_Left);
    QTest::newRow("up") << 126u << quint32(XK_Up);
    QTest::newRow("1") << 18u << quint32(XK_1);
    // The codes do not follow the digits: 22 is the 6 and 23 is the 5, so they cannot be worked
    // out from an offset.
    QTest::newRow("5 before 6 on the ANSI map") << 23u << quint32(XK_5);
    QTest::newRow("6") << 22u << quint32(XK_6);
    QTest::newRow("0") << 29u << quint32(XK_0);
    QTest::newRow("minus") << 27u << quint32(XK_minus);
    QTest::newRow("grave") << 50u << quint32(XK_grave);
    QTest::newRow("backslash") << 42u << quint32(XK_backslash);
    // Function keys are out of sequence too: F1 is 122, F5 is 96 and F12 is 111.
    QTest::newRow("F1") << 122u << quint32(XK_F1);
    QTest::newRow("F5") << 96u << quint32(XK_F5);
    QTest::newRow("F12") << 111u << quint32(XK_F12);
    QTest::newRow("unassigned 10") << 10u << 0u;
    // A code far beyond the table must give an empty result and not be used as an index.
    QTest::newRow("out of range") << 4000u << 0u;
}

void tst_HotkeyService::keyCodeTable() {
    QFETCH(quint32, macKeyCode);
    QFETCH(quint32, keysym);
    // An empty result becomes 0, the mark for "no key" in the rows.
    QCOMPARE(MacKeyCodeTable::keysym(macKeyCode).value_or(0), keysym);
}

void tst_HotkeyService::keyCodeTableReadsBack() {
    // One table serves both ways: every key code the hot key can grab is the one the recorder
    // stores for that key.
    int rows = 0;
    for (quint32 code = 0; code < 128; ++code) {
        const auto keysym = MacKeyCodeTable::keysym(code);
        if (!keysym) continue;
        ++rows;
        // Fails if two codes share a keysym, since the way back can return just one of them.
        QCOMPARE(MacKeyCodeTable::macKeyCode(*keysym), std::optional(code));
    }
    // Keeps an empty table from passing, as the loop would then compare nothing.
    QVERIFY(rows > 0);
}

void tst_HotkeyService::keyCodeOfAReportedKey_data() {
    QTest::addColumn<quint32>("keysym");
    QTest::addColumn<int>("macKeyCode");  // -1: none
    QTest::newRow("k") << quint32(XK_k) << 40;
    // Upper and lower case letters come from one key, so XK_K and XK_k both give 40.
    QTest::newRow("K, with Shift or Caps Lock") << quint32(XK_K) << 40;
    QTest::newRow("Z") << quint32(XK_Z) << 6;
    QTest::newRow("the Function key") << quint32(0x100811d0) << 63;
    QTest::newRow("right Super") << quint32(XK_Super_R) << 54;
    // Symbols are not traced back to the key that types them with Shift: the exclamation mark does
    // not become code 18, the 1 key.
    QTest::newRow("exclamation mark: a shifted symbol") << quint32(XK_exclam) << -1;
    // Kept apart from the 1 of the main row, which has code 18.
    QTest::newRow("keypad 1") << quint32(XK_KP_1) << -1;
    // Written as a number because the two keysym groups enabled above do not define a name for it.
    QTest::newRow("AltGr") << quint32(0xfe03) << -1;
    QTest::newRow("e acute") << quint32(XK_eacute) << -1;
}

void tst_HotkeyService::keyCodeOfAReportedKey() {
    QFETCH(quint32, keysym);
    QFETCH(int, macKeyCode);
    const auto code = MacKeyCodeTable::macKeyCode(keysym);
    QCOMPARE(code ? int(*code) : -1, macKeyCode);
    // Without a display the grabber goes by the keysym alone.
    HotkeyService service(std::make_unique<X11HotkeyGrabber>());
    QCOMPARE(service.keyCode(0, keysym), code);
}

void tst_HotkeyService::modifierMapping() {
    QCOMPARE(X11HotkeyGrabber::xModifiers(shiftCommandP.carbonModifiers()), quint16(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
    // All four modifiers at once: 0x1000 + 0x800 + 0x200 + 0x100. Control and shift keep their
    // meaning, option becomes Mod1 and command becomes Mod4.
    QCOMPARE(X11HotkeyGrabber::xModifiers(0x1B00),
             quint16(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4));
    QCOMPARE(X11HotkeyGrabber::xModifiers(0), quint16(0));
}

void tst_HotkeyService::withoutAnXDisplayNothingIsRegistered() {
    // These tests run on the offscreen platform: no X connection.
    HotkeyService service(std::make_unique<X11HotkeyGrabber>());
    QVERIFY(!service.registerShortcut(shiftCommandP, [] {}));
    QVERIFY(!service.isRegistered());
}

// Starts a GUI application object, so a Qt platform plugin is loaded; the last test counts on one
// without an X connection.
QTEST_MAIN(tst_HotkeyService)
#include "tst_HotkeyService.moc"
