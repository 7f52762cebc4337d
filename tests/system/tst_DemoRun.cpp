// The README's demo as a newcomer runs it on the harness's desktop: scripts/demo.sh starts
// localcloud and the app; the tray icon shows; the shortcut in another application opens the
// panel, whose "Sign In with Google" is pressed; a stand-in browser loads the sign-in page and
// hands its redirect to the desktop, which starts the demo's handler; signed in as the demo user,
// the user searches, fills the prompt's placeholder and sees the text typed in. Nothing of a real
// Kestavine's configuration or keyring entry is touched; stopping the script stops both.
#include "support/DesktopProbe.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

namespace {
bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(15000);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(5);
    if (output) *output = process.readAllStandardOutput();
    return process.state() == QProcess::NotRunning && process.exitCode() == 0;
}
bool xdotool(const QStringList& arguments) { return run(QStringLiteral("xdotool"), arguments); }
bool processAlive(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }

QString dataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

// The session's own values of the variables the demo changes for the app, as `env` arguments:
// the ones to leave out first, then the ones to set.
QString sessionEnvironment() {
    QStringList unset, set;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_DIRS"}) {
        if (qEnvironmentVariableIsSet(name)) set.append(QStringLiteral("%1='%2'").arg(QLatin1String(name), qEnvironmentVariable(name)));
        else unset.append(QStringLiteral("-u %1").arg(QLatin1String(name)));
    }
    return (unset + set).join(QLatin1Char(' '));
}
} // namespace

class tst_DemoRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void newcomerSignsInAndInsertsAPrompt();
    void cleanupTestCase();

private:
    QTemporaryDir m_dir;
    QProcess m_demo;
    QByteArray m_demoOutput;
    qint64 m_appPID = 0;
    qint64 m_cloudPID = 0;
    DesktopProbe m_probe;
};

void tst_DemoRun::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    QVERIFY(m_dir.isValid());
    TargetProcess::installDesktopEntries();
}

void tst_DemoRun::cleanupTestCase() {
    if (m_demo.state() != QProcess::NotRunning) {
        m_demo.terminate();
        m_demo.waitForFinished(10000);
    }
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

    // The browser of the user's session, in the session's environment (not the app's).
    const QString log = m_dir.filePath(QStringLiteral("browser.log"));
    const QString browser = m_dir.filePath(QStringLiteral("browser"));
    QFile script(browser);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nexec env %1 FAKE_BROWSER_LOG='%2' /usr/bin/python3 '%3' \"$1\"\n")
                     .arg(sessionEnvironment(), log, QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/tools/fake_browser.py"))
                     .toUtf8());
    script.close();
    QFile::setPermissions(browser, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The README's command.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KESTAVINE_BUILD_DIR"), QStringLiteral(KESTAVINE_BINARY_DIR));
    env.insert(QStringLiteral("BROWSER"), browser);
    m_demo.setProcessEnvironment(env);
    m_demo.setProcessChannelMode(QProcess::SeparateChannels);
    m_demo.start(QStringLiteral(KESTAVINE_SOURCE_DIR "/scripts/demo.sh"), {});
    QVERIFY(m_demo.waitForStarted(5000));
    static const QRegularExpression running(QStringLiteral("running \\(pid (\\d+), localcloud pid (\\d+)\\)"));
    QDeadlineTimer started(60000);
    while (!started.hasExpired() && m_appPID == 0 && m_demo.state() == QProcess::Running) {
        QTest::qWait(50);
        m_demoOutput += m_demo.readAllStandardOutput();
        const auto match = running.match(QString::fromUtf8(m_demoOutput));
        if (match.hasMatch()) {
            m_appPID = match.captured(1).toLongLong();
            m_cloudPID = match.captured(2).toLongLong();
        }
    }
    QVERIFY2(m_appPID > 0, m_demoOutput.constData());

    // The tray icon.
    QTRY_VERIFY_WITH_TIMEOUT(!m_probe.viewableIconsOf(m_appPID).isEmpty(), 15000);

    // In another application's field, the shortcut: the panel asks to connect the library.
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Demo Notes"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("plain"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);
    QTest::qWait(500); // a person takes a moment; the field's focus reaches the accessibility bus
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")}));
    const QSize panelSize(520, 640);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.viewableWindowsOf(m_appPID, panelSize).size(), 1, 10000);
    QVERIFY2(run(QStringLiteral("/usr/bin/python3"), {QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/tools/accessible_press.py"),
                                                     QString::number(m_appPID), QStringLiteral("Sign In with Google")}),
             "no \"Sign In with Google\" button in the panel");

    // The browser went to localcloud's Google page and handed the redirect on; the session is in
    // the demo's own keyring entry.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log), 10000);
    QByteArray session;
    QDeadlineTimer signedIn(15000);
    while (!signedIn.hasExpired() && session.isEmpty()) {
        run(QStringLiteral("secret-tool"),
            {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Kestavine Demo"), QStringLiteral("user"),
             QStringLiteral("kestavine.oauthSession")},
            &session);
        QTest::qWait(200);
    }
    QFile browserLog(log);
    QVERIFY(browserLog.open(QIODevice::ReadOnly));
    const QByteArray visited = browserLog.readAll();
    QVERIFY2(!session.isEmpty(), visited.constData());
    QVERIFY(session.contains("ada@example.com"));
    QVERIFY(visited.contains("/o/oauth2/v2/auth"));
    QVERIFY(visited.contains("redirected to com.googleusercontent.apps.kestavine-local"));
    QByteArray real;
    run(QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Kestavine"), QStringLiteral("user"),
         QStringLiteral("kestavine.oauthSession")},
        &real);
    QVERIFY2(real.isEmpty(), "the demo wrote the keyring entry of a real Kestavine");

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
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.viewableWindowsOf(m_appPID, panelSize).size(), 0, 5000);

    // The user's own configuration is as it was.
    QVERIFY(own.open(QIODevice::ReadOnly));
    QVERIFY(own.readAll().contains("the user's own"));
    own.close();
    QVERIFY(QFile::exists(dataHome() + QStringLiteral("/kestavine-demo/config/kestavine/defaults.json")));

    // Stopping the script stops the app and localcloud.
    m_demo.terminate();
    QVERIFY(m_demo.waitForFinished(15000));
    QTRY_VERIFY_WITH_TIMEOUT(!processAlive(m_appPID) && !processAlive(m_cloudPID), 10000);
    // --clean takes the demo's files, handler and keyring entry away again.
    QVERIFY(run(QStringLiteral(KESTAVINE_SOURCE_DIR "/scripts/demo.sh"), {QStringLiteral("--clean")}));
    QVERIFY(!QDir(dataHome() + QStringLiteral("/kestavine-demo")).exists());
    QVERIFY(!QFile::exists(dataHome() + QStringLiteral("/applications/com.kestavine.Kestavine-demo.desktop")));
    session.clear();
    run(QStringLiteral("secret-tool"),
        {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("Kestavine Demo"), QStringLiteral("user"),
         QStringLiteral("kestavine.oauthSession")},
        &session);
    QVERIFY(session.isEmpty());
}

QTEST_MAIN(tst_DemoRun)
#include "tst_DemoRun.moc"
