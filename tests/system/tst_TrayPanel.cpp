#include "support/DesktopProbe.h"
#include "support/TargetProcess.h"
#include "support/TrayHost.h"

#include <QLocalSocket>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {
const QSize panelSize(520, 640);
constexpr int margin = 8;

// Input from a process of its own, through XTest like a user's.
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}
bool pressShortcut() { return xdotool({QStringLiteral("key"), QStringLiteral("super+shift+p")}); }
bool clickAt(QPoint point, int button = 1) {
    return xdotool({QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                    QStringLiteral("click"), QString::number(button)});
}

QString applicationPath() { return QStringLiteral(KESTAVINE_BINARY_DIR "/src/kestavine"); }

// The application itself, started as a user starts it.
class Application {
public:
    Application() {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(applicationPath(), {});
        m_process.waitForStarted(5000);
    }
    ~Application() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    qint64 pid() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QProcess m_process;
};
} // namespace

// The tray icon and the picker panel of the running application on the harness's desktop
// (openbox; trayer as the XEmbed tray where a test starts one).
class tst_TrayPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void hotkeyOpensThePanelUnderTheIconWithTheKeyboard();
    void trayClicksToggleThePanelAndKeepTheOtherApplicationActive_data();
    void trayClicksToggleThePanelAndKeepTheOtherApplicationActive();
    void withoutATrayTheHotkeyOpensItAtTheTopRightCorner();
    void aSecondStartHandsOverAndExits();
    void aSignInCallbackWhileNoSignInWaitsIsToldSo();
    void twentyFastShortcutsLeaveOnePanel();

private:
    // Waits for the application's icon in the tray; its geometry, or an empty one.
    QRect waitForIcon(const Application& app);
    QList<DesktopProbe::Window> panels(const Application& app) { return m_probe.viewableWindowsOf(app.pid(), panelSize); }
    static QPoint expectedUnder(QRect icon, QRect screen) {
        const int x = std::min(std::max(icon.center().x() + 1 - panelSize.width() / 2, margin),
                               screen.width() - panelSize.width() - margin);
        return {x, icon.bottom() + 1 + margin};
    }

    DesktopProbe m_probe;
};

void tst_TrayPanel::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    QVERIFY(m_probe.isConnected());
    QVERIFY2(!TrayHost::trayIsPresent(), "another tray runs on the test desktop");
}

QRect tst_TrayPanel::waitForIcon(const Application& app) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto icons = m_probe.viewableIconsOf(app.pid());
        if (!icons.isEmpty()) return icons.first().geometry;
        QTest::qWait(20);
    }
    return {};
}

void tst_TrayPanel::hotkeyOpensThePanelUnderTheIconWithTheKeyboard() {
    TrayHost tray;
    QVERIFY2(tray.isRunning(), "trayer did not start");
    Application app;
    const QRect icon = waitForIcon(app);
    QVERIFY2(!icon.isEmpty(), "the tray icon never appeared");
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Hot Key Target"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("line"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);

    QVERIFY(pressShortcut());
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 5000);
    const DesktopProbe::Window panel = panels(app).first();
    QCOMPARE(panel.geometry.topLeft(), expectedUnder(icon, m_probe.rootGeometry()));
    // The keyboard goes to the panel.
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), panel.id, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.processOf(m_probe.inputFocus()), app.pid(), 3000);

    // Switching applications by keyboard leaves it up.
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+Tab")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 3000);
    QTest::qWait(300);
    QCOMPARE(panels(app).size(), 1);

    // A click into that application outside the panel closes it.
    const QRect targetFrame = [&] {
        for (const auto& w : m_probe.windowsOf(target.pid()))
            if (w.id == target.window()) return w.geometry;
        return QRect();
    }();
    QVERIFY(!targetFrame.isEmpty());
    const QPoint inTarget(targetFrame.left() + 20, targetFrame.bottom() - 10);
    QVERIFY(!panel.geometry.contains(inTarget));
    QVERIFY(clickAt(inTarget));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 0, 3000);
}

void tst_TrayPanel::trayClicksToggleThePanelAndKeepTheOtherApplicationActive_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left click") << 1;
    QTest::newRow("right click") << 3;
}

void tst_TrayPanel::trayClicksToggleThePanelAndKeepTheOtherApplicationActive() {
    QFETCH(int, button);
    TrayHost tray;
    QVERIFY2(tray.isRunning(), "trayer did not start");
    Application app;
    const QRect icon = waitForIcon(app);
    QVERIFY(!icon.isEmpty());
    TargetProcess target(TargetProcess::Kind::qt, QStringLiteral("Tray Click Target"));
    QVERIFY(target.isReady());
    target.focus(QStringLiteral("line"));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), target.window(), 5000);

    QVERIFY(clickAt(icon.center(), button));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 5000);
    QCOMPARE(panels(app).first().geometry.topLeft(), expectedUnder(icon, m_probe.rootGeometry()));
    QTest::qWait(300);
    QCOMPARE(m_probe.activeWindow(), target.window());
    QCOMPARE(m_probe.processOf(m_probe.inputFocus()), qint64(target.pid()));
    // There is no menu: nothing else of ours came up.
    QCOMPARE(m_probe.viewableWindowsOf(app.pid(), panelSize).size(), 1);

    // A second click closes it, a third opens it again.
    QVERIFY(clickAt(icon.center(), button));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 0, 3000);
    QVERIFY(clickAt(icon.center(), button));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 3000);

    // A press inside the panel keeps it; one into the other application closes it.
    const QRect frame = panels(app).first().geometry;
    QVERIFY(clickAt(frame.center()));
    QTest::qWait(300);
    QCOMPARE(panels(app).size(), 1);
    QVERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(target.window())}));
    QVERIFY(clickAt(QPoint(frame.left() - 40, frame.top() + 100)));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 0, 3000);
}

void tst_TrayPanel::withoutATrayTheHotkeyOpensItAtTheTopRightCorner() {
    QVERIFY(!TrayHost::trayIsPresent());
    Application app;
    QVERIFY(app.isRunning());
    // No tray says when the application is ready: press until the panel shows.
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && panels(app).isEmpty()) {
        QVERIFY(pressShortcut());
        QTest::qWait(300);
    }
    QCOMPARE(panels(app).size(), 1);
    const QRect screen = m_probe.rootGeometry();
    QCOMPARE(panels(app).first().geometry.topLeft(), QPoint(screen.width() - panelSize.width() - margin, margin));
    QVERIFY(m_probe.viewableIconsOf(app.pid()).isEmpty());
}

void tst_TrayPanel::aSecondStartHandsOverAndExits() {
    TrayHost tray;
    QVERIFY(tray.isRunning());
    Application app;
    QVERIFY(!waitForIcon(app).isEmpty());

    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(applicationPath(), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // One tray icon; the running instance still holds the shortcut.
    QTest::qWait(300);
    QCOMPARE(m_probe.viewableIconsOf(app.pid()).size(), 1);
    QVERIFY(pressShortcut());
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 5000);
    QVERIFY(app.isRunning());
}

void tst_TrayPanel::aSignInCallbackWhileNoSignInWaitsIsToldSo() {
    Application app;
    // The running instance listens for sign-in callbacks for its whole run.
    // (An earlier test's instance, ended by a signal, may have left its socket file behind.)
    const QString socket = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/com.kestavine.Kestavine.callback");
    const auto listening = [&] {
        QLocalSocket probe;
        probe.connectToServer(socket);
        return probe.waitForConnected(100);
    };
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 10000);

    // The browser's redirect, handed to a new start by the scheme handler.
    QProcess handler;
    handler.start(applicationPath(), {QStringLiteral("com.googleusercontent.apps.x:/oauthredirect?state=s&code=c")});
    QVERIFY(handler.waitForFinished(15000));
    QCOMPARE(handler.exitCode(), 1);
    QCOMPARE(handler.readAllStandardError().trimmed(), QByteArray("Kestavine isn't waiting for a sign-in."));
    QVERIFY(app.isRunning());
}

void tst_TrayPanel::twentyFastShortcutsLeaveOnePanel() {
    TrayHost tray;
    QVERIFY(tray.isRunning());
    Application app;
    const QRect icon = waitForIcon(app);
    QVERIFY(!icon.isEmpty());
    QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("--repeat"),
                     QStringLiteral("20"), QStringLiteral("super+shift+p")}));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 5000);
    QTest::qWait(500);
    const auto shown = panels(app);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().geometry.topLeft(), expectedUnder(icon, m_probe.rootGeometry()));
    QTRY_COMPARE_WITH_TIMEOUT(m_probe.activeWindow(), shown.first().id, 3000);
    // Consistent: the icon's next click closes it, and the shortcut opens it again.
    QVERIFY(clickAt(icon.center()));
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 0, 3000);
    QVERIFY(pressShortcut());
    QTRY_COMPARE_WITH_TIMEOUT(panels(app).size(), 1, 3000);
}

QTEST_MAIN(tst_TrayPanel)
#include "tst_TrayPanel.moc"
