// Delivery into applications nobody here wrote, from Debian's packages: firefox-esr (a page on
// 127.0.0.1 with a textarea, a text input and a password input), gnome-text-editor (GTK 4, no
// focus events) and xfce4-terminal (its unsafe-paste dialog on). What arrived is read through
// the application itself: the page reports its fields to the test's server, the editor saves
// its file, the terminal's program writes its input to a file. Another process owns a rich
// clipboard and a primary selection throughout; both must come back byte for byte.
#include "support/DesktopClipboard.h"
#include "support/RealDelivery.h"
#include "support/PathStubHTTPServer.h"
#include "support/TargetProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

Q_DECLARE_METATYPE(InsertionMethod)

namespace {
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");

// Skips when the application is not installed, or fails where the harness requires every peer.
#define KESTAVINE_REQUIRE_APPLICATION(program)                                                       \
    do {                                                                                             \
        if (QStandardPaths::findExecutable(QStringLiteral(program)).isEmpty()) {                     \
            if (TestSupport::emulatorsRequired())                                                    \
                QFAIL(program " is required but not installed (scripts/setup.sh installs it)");      \
            QSKIP(program " is not installed (scripts/setup.sh installs it)");                       \
        }                                                                                            \
    } while (false)

// A program started in a process group of its own (a browser starts helpers), with the
// accessibility interface on; the whole group ends with it.
class Application {
public:
    Application(const QString& program, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("GNOME_ACCESSIBILITY"), QStringLiteral("1"));
        env.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
        env.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setChildProcessModifier([] { setpgid(0, 0); });
        m_process.start(program, arguments);
        m_process.waitForStarted(5000);
    }
    ~Application() {
        const qint64 pid = m_process.processId();
        if (pid <= 0) return;
        ::kill(-pid_t(pid), SIGTERM);
        if (!m_process.waitForFinished(5000)) ::kill(-pid_t(pid), SIGKILL);
        m_process.waitForFinished(2000);
        ::kill(-pid_t(pid), SIGKILL); // helpers that outlived it
    }
    qint32 pid() const { return qint32(m_process.processId()); }

    // The application once it shows a window.
    std::shared_ptr<RunningApplication> waitForWindow(Workspace& workspace, int timeoutMs = 30000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (auto application = workspace.runningApplication(pid())) return application;
            QTest::qWait(50);
        }
        return nullptr;
    }

private:
    QProcess m_process;
};

// Sends keys to the active window as a person would type them (xdotool, through XTest).
void typeKeys(const QString& keys) { QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}); }

QByteArray waitForFile(const QString& path, const QByteArray& expected, int timeoutMs) {
    QByteArray contents;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) contents = file.readAll();
        if (contents == expected) break;
        QTest::qWait(50);
    }
    return contents;
}
} // namespace

class tst_ThirdPartyDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void firefoxFields_data();
    void firefoxFields();
    void gnomeTextEditor_data();
    void gnomeTextEditor();
    void xfceTerminalAfterItsUnsafePasteDialog();

private:
    std::unique_ptr<RealDelivery> delivery;
    std::unique_ptr<TargetProcess> owner;

    // The element focused in that process (a text field or area when `textOnly`).
    std::shared_ptr<FocusedTarget> captureIn(qint32 pid, int timeoutMs = 10000, bool textOnly = false);
    void checkTheUsersClipboard();
};

void tst_ThirdPartyDelivery::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    delivery = std::make_unique<RealDelivery>();
    QVERIFY2(delivery->accessibilityConnected(), "the accessibility bus is not reachable");
}

void tst_ThirdPartyDelivery::init() {
    delivery->method = InsertionMethod::hybrid;
    owner = std::make_unique<TargetProcess>(TargetProcess::Kind::qt, QStringLiteral("Clipboard Owner"));
    QVERIFY(owner->isReady());
    DesktopClipboard::offer(*owner, DesktopClipboard::richFormats());
    DesktopClipboard::offer(*owner, DesktopClipboard::primaryFormats(), QStringLiteral("primary"));
}

void tst_ThirdPartyDelivery::cleanup() { owner.reset(); }

void tst_ThirdPartyDelivery::checkTheUsersClipboard() {
    QTest::qWait(50);
    const QString clipboard = DesktopClipboard::differences("CLIPBOARD", DesktopClipboard::richFormats());
    QVERIFY2(clipboard.isEmpty(), qPrintable(clipboard));
    const QString primary = DesktopClipboard::differences("PRIMARY", DesktopClipboard::primaryFormats());
    QVERIFY2(primary.isEmpty(), qPrintable(primary));
}

std::shared_ptr<FocusedTarget> tst_ThirdPartyDelivery::captureIn(qint32 pid, int timeoutMs, bool textOnly) {
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        auto target = delivery->service->captureFocusedTarget();
        const bool text = target && (target->role == QLatin1String("AXTextField") || target->role == QLatin1String("AXTextArea"));
        if (target && target->pid == pid && target->role != QLatin1String("AXApplication") && (text || !textOnly))
            return target;
        QTest::qWait(50);
    }
    return nullptr;
}

void tst_ThirdPartyDelivery::firefoxFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("after");
    const QString pasted = QStringLiteral("Prompt pasted into Firefox ESR.");
    // Its text interface reports every write done and changes nothing: the paste delivers.
    QTest::newRow("textarea") << "area" << "start " + emoji + " " << "line one\nline two " + emoji << "AXTextArea"
                              << pasted << "start " + emoji + " line one\nline two " + emoji;
    QTest::newRow("text input") << "line" << emoji + "x" << " and " + emoji + " more" << "AXTextField" << pasted
                                << emoji + "x and " + emoji + " more";
    QTest::newRow("password input") << "secret" << "" << "hunter2" << "AXTextField"
                                    << "Password fields are protected. Copy instead if you want to paste manually." << "";
}

void tst_ThirdPartyDelivery::firefoxFields() {
    KESTAVINE_REQUIRE_APPLICATION("firefox-esr");
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, prompt);
    QFETCH(QString, role);
    QFETCH(QString, message);
    QFETCH(QString, after);

    PathStubHTTPServer server;
    QFile page(QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/pages/fields.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    server.enqueue(QStringLiteral("/"), {200, page.readAll(), "text/html; charset=utf-8"});
    const QString profile = TestSupport::freshDirectory();
    QVERIFY(QFile::copy(QStringLiteral(KESTAVINE_SOURCE_DIR "/tests/system/pages/user.js"), profile + "/user.js"));
    Application firefox(QStringLiteral("firefox-esr"),
                        {QStringLiteral("--no-remote"), QStringLiteral("--new-instance"), QStringLiteral("--profile"), profile,
                         server.baseURL().toString() + "/"});
    QVERIFY2(firefox.waitForWindow(*delivery->workspace, 60000), "firefox-esr showed no window");

    auto reported = [&]() -> QJsonObject {
        const auto posts = server.requestsTo(QStringLiteral("/fields"));
        return posts.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(posts.last().body).object();
    };
    auto waitForReport = [&](const QString& value) {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && reported().value(field).toString() != value) QTest::qWait(50);
        return reported().value(field).toString();
    };
    server.enqueueJson(QStringLiteral("/command"),
                       QJsonDocument(QJsonObject{{"focus", field}, {"value", before}, {"caret", int(before.size())}}).toJson());
    QCOMPARE(waitForReport(before), before);

    // The page has focused the field; its focus event may come a moment later.
    auto target = captureIn(firefox.pid(), 20000, true);
    QVERIFY2(target, "the focused field of firefox-esr was not captured");
    QCOMPARE(target->role.value_or("none"), role);
    QCOMPARE(target->applicationName, std::optional(QStringLiteral("Firefox ESR")));
    const InsertionResult result = delivery->insert(prompt, target);
    QCOMPARE(result.message, message);
    QCOMPARE(waitForReport(after), after);
    if (field == QLatin1String("secret")) {
        QCOMPARE(result.failureReason, std::optional(InsertionFailureReason::secureField));
        QTest::qWait(500);
        QCOMPARE(reported().value(field).toString(), QString());
    }
    checkTheUsersClipboard();
}

void tst_ThirdPartyDelivery::gnomeTextEditor_data() {
    QTest::addColumn<InsertionMethod>("method");
    QTest::addColumn<QString>("message");
    QTest::newRow("accessibility") << InsertionMethod::hybrid << "Prompt inserted with Accessibility.";
    QTest::newRow("paste") << InsertionMethod::clipboardPaste << "Prompt pasted into Text Editor.";
}

void tst_ThirdPartyDelivery::gnomeTextEditor() {
    KESTAVINE_REQUIRE_APPLICATION("gnome-text-editor");
    QFETCH(InsertionMethod, method);
    QFETCH(QString, message);
    const QString path = TestSupport::freshDirectory() + "/notes.txt";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hello\n");
    }
    Application editor(QStringLiteral("gnome-text-editor"), {QStringLiteral("--standalone"), path});
    QVERIFY2(editor.waitForWindow(*delivery->workspace), "gnome-text-editor showed no window");

    // It sends no focus events: the text view is found below its hidden parents.
    auto target = captureIn(editor.pid());
    QVERIFY2(target, "the text view of gnome-text-editor was not captured");
    // The editor opens with the caret at the start.
    const QString prompt = QStringLiteral("Dear editor,\nmore ") + emoji + " ";
    delivery->method = method;
    const InsertionResult result = delivery->insert(prompt, target);
    QCOMPARE(result.message, message);

    typeKeys(QStringLiteral("ctrl+s"));
    const QByteArray expected = QString(prompt + QStringLiteral("hello\n")).toUtf8();
    QCOMPARE(waitForFile(path, expected, 10000), expected);
    checkTheUsersClipboard();
}

void tst_ThirdPartyDelivery::xfceTerminalAfterItsUnsafePasteDialog() {
    KESTAVINE_REQUIRE_APPLICATION("xfce4-terminal");
    const QString output = TestSupport::freshDirectory() + "/typed";
    // The terminal's program writes what it receives, unbuffered and without echo.
    Application terminal(QStringLiteral("xfce4-terminal"),
                         {QStringLiteral("--disable-server"), QStringLiteral("-T"), QStringLiteral("Kestavine Terminal"),
                          QStringLiteral("-x"), QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("stty -icanon -echo; exec cat > \"$0\""), output});
    auto application = terminal.waitForWindow(*delivery->workspace);
    QVERIFY2(application, "xfce4-terminal showed no window");
    QCOMPARE(application->localizedName(), std::optional(QStringLiteral("Xfce Terminal")));
    auto target = captureIn(terminal.pid(), 5000);
    if (!target) target = delivery->service->applicationFallbackTarget(application);

    // Multi-line text: the terminal reads it at once, asks whether to paste it, and when the
    // user confirms some seconds later puts its own copy on the clipboard and pastes that.
    const QString prompt = QStringLiteral("echo one\necho two ") + emoji;
    QTimer::singleShot(4000, [] { typeKeys(QStringLiteral("Return")); }); // its Paste button has the focus
    QElapsedTimer took;
    took.start();
    const InsertionResult result = delivery->insert(prompt, target);
    QCOMPARE(result.message, QStringLiteral("Prompt pasted into Xfce Terminal."));
    QVERIFY2(took.elapsed() >= 3900, qPrintable(QString::number(took.elapsed())));
    const QByteArray expected = prompt.toUtf8();
    const QByteArray typed = waitForFile(output, expected, 5000);
    QCOMPARE(typed, expected);
    checkTheUsersClipboard();
}

QTEST_MAIN(tst_ThirdPartyDelivery)
#include "tst_ThirdPartyDelivery.moc"
