// The README's demo as a newcomer runs it on the harness's desktop: scripts/demo.sh starts
// localcloud and the app; the tray icon shows; the shortcut in another application opens the
// panel, whose "Sign In with Google" is pressed; a stand-in browser loads the sign-in page and
// hands its redirect to the desktop, which starts the demo's handler; signed in as the demo user,
// the user searches, fills the prompt's placeholder and sees the text typed in. Nothing of a real
// Kestavine's configuration or keyring entry is touched; stopping the script stops both.
#include "support/DemoRun.h"
#include "support/DesktopProbe.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>

namespace {
bool xdotool(const QStringList& arguments) { return DemoRun::run(QStringLiteral("xdotool"), arguments); }
bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }
const QSize panelSize(520, 640);
} // namespace

class tst_DemoRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newcomerSignsInAndInsertsAPrompt();

private:
    DesktopProbe m_probe;
};

void tst_DemoRun::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    TargetProcess::installDesktopEntries();
}

void tst_DemoRun::newcomerSignsInAndInsertsAPrompt() {
    TrayHost tray;
    QVERIFY2(tray.isRunning(), "trayer did not start");
    // A real Kestavine's files, which the demo must leave alone.
    QDir().mkpath(configHome() + QStringLiteral("/kestavine"));
    QFile own(configHome() + QStringLiteral("/kestavine/defaults.json"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("{\"hotkeyTipDismissed\": false, \"marker\": \"the user's own\"}\n");
    own.close();

    // The README's command, and the tray icon.
    DemoRun demo;
    QVERIFY2(demo.waitUntilRunning(), demo.output().constData());
    QTRY_VERIFY_WITH_TIMEOUT(!m_probe.viewableIconsOf(demo.appPID()).isEmpty(), 15000);

    // In another application's field, the shortcut: the panel asks to connect the library.
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Demo Notes"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("plain"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);
    QTest::qWait(500); // a person takes a moment; the field's focus reaches the accessibility bus
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.viewableWindowsOf(demo.appPID(), panelSize).size(), 1, 10000);

    // "Sign In with Google": the browser went to localcloud's Google page and handed the redirect
    // on; the session is in the demo's own keyring entry, a real Kestavine's is untouched.
    QVERIFY2(demo.signIn(), demo.browserLog().constData());
    const QByteArray visited = demo.browserLog();
    QVERIFY(visited.contains("/o/oauth2/v2/auth"));
    QVERIFY(visited.contains("redirected to com.googleusercontent.apps.kestavine-local"));
    QVERIFY(DemoRun::storedSession(QStringLiteral("Kestavine Demo")).contains("ada@example.com"));
    QVERIFY2(DemoRun::storedSession(QStringLiteral("Kestavine")).isEmpty(), "the demo wrote the keyring entry of a real Kestavine");

    // Signed in, the library loads: a search, Return opens the placeholder's form, a value,
    // Return again, and the text is typed into the field.
    QTest::qWait(1500);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("decline")}));
    QTest::qWait(400);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTest::qWait(600);
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("Dinner on Friday")}));
    QTest::qWait(300);
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    const QString expected = QStringLiteral("Politely decline the invitation below and suggest staying in touch:\n\nDinner on Friday");
    QTRY_COMPARE_WITH_TIMEOUT(target.get(QStringLiteral("plain")).first, expected, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.viewableWindowsOf(demo.appPID(), panelSize).size(), 0, 5000);

    // The user's own configuration is as it was; the demo's lives apart.
    QVERIFY(own.open(QIODevice::ReadOnly));
    QVERIFY(own.readAll().contains("the user's own"));
    own.close();
    QVERIFY(QFile::exists(dataHome() + QStringLiteral("/kestavine-demo/config/kestavine/defaults.json")));

    // Stopping the script stops the app and localcloud.
    QVERIFY(demo.stop());
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(demo.appPID()) && !processAlive(demo.cloudPID()), 10000);
    // --clean takes the demo's files, handler and keyring entry away again.
    QVERIFY(DemoRun::run(QStringLiteral(KESTAVINE_SOURCE_DIR "/scripts/demo.sh"), {QStringLiteral("--clean")}));
    QVERIFY(!QDir(dataHome() + QStringLiteral("/kestavine-demo")).exists());
    QVERIFY(!QFile::exists(dataHome() + QStringLiteral("/applications/com.kestavine.Kestavine-demo.desktop")));
    QVERIFY(DemoRun::storedSession(QStringLiteral("Kestavine Demo")).isEmpty());
}

QTEST_MAIN(tst_DemoRun)
#include "tst_DemoRun.moc"
