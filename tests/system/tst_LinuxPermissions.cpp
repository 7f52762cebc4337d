/*
 * Runs the two permission checks against the live desktop session: whether key events may be
 * posted through XTest, and whether accessibility is switched on. The tests write the
 * accessibility status over D-Bus themselves and then ask the object under test. That status
 * belongs to the whole session bus, so a test that reads it sets its own starting value and does
 * not rely on the one before.
 */
#include "Services/Local/PermissionsService.h"
#include "System/linux/AtspiAccessibilityTrust.h"
#include "System/linux/LinuxSystem.h"
#include "System/linux/X11Display.h"
#include "System/linux/XTestEventPostingAccess.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>

namespace {
void setAccessibilityEnabled(bool enabled) {
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Set"));
    // Set takes its value as a D-Bus variant; a bare bool would go out with another signature,
    // hence the QDBusVariant inside the QVariant.
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(enabled));
    QDBusConnection::sessionBus().call(set, QDBus::Block, 5000);
}
} // namespace

class tst_LinuxPermissions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void eventPostingNeedsXTest();
    void accessibilityFollowsTheStatusAndItsRequest();
    void serviceReadsBothFromTheSystem();
};

void tst_LinuxPermissions::initTestCase() {
    if (!X11Display::qtConnection() || !QDBusConnection::sessionBus().isConnected())
        QSKIP("needs an X display and a session bus (run through tests/harness/run-tests.sh)");
}

void tst_LinuxPermissions::cleanupTestCase() {
    // The harness runs with accessibility on; leave it so.
    if (QDBusConnection::sessionBus().isConnected()) setAccessibilityEnabled(true);
}

void tst_LinuxPermissions::eventPostingNeedsXTest() {
    XTestEventPostingAccess access;
    QVERIFY(access.preflight());
    QVERIFY(access.request());
    // The same object answered yes just before, so preflight has to consult the variable on each
    // call and may not keep its first answer.
    qputenv("XDG_SESSION_TYPE", "wayland");
    auto restore = qScopeGuard([] { qunsetenv("XDG_SESSION_TYPE"); });
    QVERIFY(!access.preflight());
}

void tst_LinuxPermissions::accessibilityFollowsTheStatusAndItsRequest() {
    AtspiAccessibilityTrust trust;
    setAccessibilityEnabled(false);
    QVERIFY(!trust.isProcessTrusted());
    trust.requestTrust();
    // Polled, because the request may take effect after requestTrust has returned.
    QTRY_VERIFY(trust.isProcessTrusted());
}

void tst_LinuxPermissions::serviceReadsBothFromTheSystem() {
    setAccessibilityEnabled(true);
    const LinuxSystem& system = LinuxSystem::shared();
    PermissionsService service(system.accessibilityTrust, system.eventPosting);
    QVERIFY(service.accessibilityGranted());
    QVERIFY(service.postEventGranted());
}

QTEST_MAIN(tst_LinuxPermissions)
#include "tst_LinuxPermissions.moc"
