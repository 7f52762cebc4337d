// The browser sign-in on Linux: the scheme handler's desktop entry, the hand-off socket
// between a second start of the executable and the running instance, and the waiting session.
#include "System/WebAuthenticationCanceledError.h"
#include "System/linux/BrowserAuthenticationSession.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"
#include "System/linux/URLSchemeRegistration.h"
#include "Utilities/KestavineError.h"
#include "Utilities/VirtualTime.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString scheme = QStringLiteral("com.googleusercontent.apps.123-abc");
// The session is given no state of its own: it has to read S-1.x~ from this address and accept
// callbacks that carry it.
const QString page = QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?client_id=c&state=S-1.x~");
const QString accepted = QStringLiteral("accepted");
const QString notRunning =
    QStringLiteral("Kestavine isn't running, so this sign-in can't be completed. Start Kestavine and sign in again.");
// These two refusals are easy to mix up. The first is given when the instance runs but no sign-in
// is waiting, the second when one waits but the callback's scheme or state is not the one it
// expects.
const QString notWaiting = QStringLiteral("Kestavine isn't waiting for a sign-in.");
const QString notThisSignIn = QStringLiteral("Kestavine isn't waiting for this sign-in. Start the sign-in again from Kestavine.");
const QString noPrivateFolder =
    QStringLiteral("Kestavine needs a private runtime folder to receive the sign-in from your browser, and "
                   "XDG_RUNTIME_DIR names none. Log in to a desktop session, or set XDG_RUNTIME_DIR to a folder of "
                   "yours with mode 0700.");

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The client side blocks, so it runs on another thread while this one serves the socket.
// "accepted", or the text the client shows.
QString handOff(const QString& url, const QString& socket, uid_t listener = getuid()) {
    // The flag is set after the result is written, so once the loop sees it the text is complete.
    // The loop has to keep processing events, because the listener lives on this thread and the
    // blocking client would otherwise get no answer.
    std::atomic<bool> done = false;
    std::optional<QString> failure;
    std::thread client([&] {
        failure = CallbackHandoff::sendCallback(url, socket, listener);
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return failure.value_or(accepted);
}

// The default carries the state of the page above, so it is the callback a waiting session
// accepts; refusals are tested by passing another query.
QString callback(const QString& query = QStringLiteral("state=S-1.x~&code=4%2F0Ab")) {
    return scheme + QStringLiteral(":/oauthredirect?") + query;
}

// The call count is kept beside the result because a completion must arrive once, and a second
// report would otherwise just overwrite the first unnoticed.
struct Outcome {
    int calls = 0;
    std::optional<QString> url;
    QString error;
};

// The returned function writes to the caller's Outcome by reference, so that object must be
// declared before the session and outlive it. Rethrowing is how the type behind the exception_ptr
// is found: a cancel becomes "cancelled", a KestavineError its own text.
BrowserAuthenticationSession::Completion recorder(Outcome& out) {
    return [&out](std::optional<QString> url, std::exception_ptr error) {
        ++out.calls;
        out.url = std::move(url);
        try {
            if (error) std::rethrow_exception(error);
        } catch (const WebAuthenticationCanceledError&) {
            out.error = QStringLiteral("cancelled");
        } catch (const KestavineError& e) {
            out.error = e.errorDescription();
        }
    };
}

// A fresh directory of the given mode.
QString directoryOfMode(mode_t mode) {
    // The mode is set in a step of its own after creation, since the umask would otherwise take
    // bits away and a mode such as 01777 would not come out as asked.
    const QString dir = TestSupport::freshDirectory() + QStringLiteral("/run");
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), mode);
    return dir;
}
} // namespace

class tst_BrowserSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registersTheSchemeHandler();
    void refusesSchemesThatAreNotSchemes();
    void handsTheCallbackToTheWaitingSession();
    void aCallbackNotOfThisSignInIsRefusedAndTheWaitGoesOn_data();
    void aCallbackNotOfThisSignInIsRefusedAndTheWaitGoesOn();
    void theRunningInstanceSaysWhenNoSignInWaits();
    void handsOverOnlyToThisUsersListener();
    void onlyAPrivateRuntimeFolderIsUsed_data();
    void onlyAPrivateRuntimeFolderIsUsed();
    void withoutAPrivateRuntimeFolderTheSignInSaysWhy();
    void theSchemeHandlerStartSaysWhy_data();
    void theSchemeHandlerStartSaysWhy();
    void cancelAndTimeLimitEndAsCancelled();
    void failsToStartWhenTheBrowserCannotOpen();
    void aBrowserThatFailsAfterwardsEndsTheWait();

private:
    BrowserAuthenticationSession::Options options(std::shared_ptr<VirtualTime> time, QList<QUrl>* opened = nullptr);
    // One path for the sessions of most tests here, which is why a test must end or destroy its
    // session before the next one can listen on it.
    QString m_socket;
};

void tst_BrowserSignIn::initTestCase() {
    const QString home = TestSupport::freshDirectory();
    // Both folders are redirected before any test runs, so registering a scheme writes its desktop
    // entry and mimeapps.list into a temporary place and leaves the settings of the person running
    // the tests alone.
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    m_socket = directoryOfMode(0700) + QStringLiteral("/callback.sock");
}

// Replaces what would reach outside the process: no browser is opened, no scheme is registered,
// and the time limit runs on the virtual clock. The list behind the opened pointer must outlive
// the session, since the lambda writes to it.
BrowserAuthenticationSession::Options tst_BrowserSignIn::options(std::shared_ptr<VirtualTime> time, QList<QUrl>* opened) {
    BrowserAuthenticationSession::Options o;
    o.openURL = [opened](const QUrl& url, std::function<void()>) {
        if (opened) opened->append(url);
        return true;
    };
    o.registerScheme = [](const QString&) { return true; };
    o.sleeper = time;
    o.socketPath = m_socket;
    return o;
}

void tst_BrowserSignIn::registersTheSchemeHandler() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    QFile existing(config + "/mimeapps.list");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    // The file already names another handler for the scheme and has entries that don't concern us.
    // The comparison further down expects that one line to change in place and the rest to stay
    // byte for byte.
    existing.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                   "x-scheme-handler/" + scheme.toUtf8() + "=old.desktop\ntext/html=browser.desktop\n");
    existing.close();

    QVERIFY(URLSchemeRegistration::registerScheme(scheme, QStringLiteral("/opt/My \"Apps\"/kestavine")));
    const QString entry = readFile(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                                   "/com.kestavine.Kestavine-callback.desktop");
    // The quotes in the path are escaped twice. Inside a quoted Exec argument a quote becomes \",
    // and as a desktop entry value the backslash is doubled again, so the file holds \\" for each
    // of them.
    QVERIFY2(entry.contains("\nExec=\"/opt/My \\\\\"Apps\\\\\"/kestavine\" %u\n"), qPrintable(entry));
    QVERIFY(entry.contains("\nMimeType=x-scheme-handler/" + scheme + ";\n"));
    QVERIFY(entry.contains("\nIcon=com.kestavine.Kestavine\n"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    // Needs desktop-file-validate on the machine; if it can't be started, the test fails at the
    // wait. Any output counts as a failure as well, so a mere warning is not overlooked.
    validate.start(QStringLiteral("desktop-file-validate"),
                   {QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                    "/com.kestavine.Kestavine-callback.desktop"});
    QVERIFY(validate.waitForFinished(20000));
    QVERIFY2(validate.exitCode() == 0 && validate.readAll().trimmed().isEmpty(), "the scheme handler entry is not valid");
    QCOMPARE(readFile(config + "/mimeapps.list"),
             "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
             "x-scheme-handler/" + scheme + "=com.kestavine.Kestavine-callback.desktop\ntext/html=browser.desktop\n");

    // This scheme has no line in mimeapps.list yet, so it must be added rather than replaced.
    QVERIFY(URLSchemeRegistration::registerScheme(QStringLiteral("other.scheme"), QStringLiteral("/usr/bin/kestavine")));
    QVERIFY(readFile(config + "/mimeapps.list").contains("\nx-scheme-handler/other.scheme=com.kestavine.Kestavine-callback.desktop\n"));
    // A percent sign starts a field code in an Exec line, so a literal one is doubled: /a/100%/b
    // becomes /a/100%%/b, and the %u for the address stays single.
    QCOMPARE(URLSchemeRegistration::execLine(QStringLiteral("/a/100%/b")), QStringLiteral("\"/a/100%%/b\" %u"));
}

void tst_BrowserSignIn::refusesSchemesThatAreNotSchemes() {
    // The scheme ends up in line-based files, where a line break in it would start a line of its
    // own. The other samples break the form of a scheme: empty, a digit first, a space, a slash, a
    // colon.
    for (const char* bad : {"", "1abc", "a b", "x\nExec=evil", "a/b", "a:b"})
        QVERIFY2(!URLSchemeRegistration::registerScheme(QString::fromUtf8(bad), QStringLiteral("/usr/bin/kestavine")), bad);
}

void tst_BrowserSignIn::handsTheCallbackToTheWaitingSession() {
    auto time = std::make_shared<VirtualTime>();
    QList<QUrl> opened;
    Outcome out;
    BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), options(time, &opened));
    QVERIFY(session.start());
    QCOMPARE(opened, QList<QUrl>{QUrl(page)});

    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(m_socket).constData(), &st), 0);
    // The mask picks the permission bits of the group and of others, and none of them may be set
    // on the socket.
    QCOMPARE(st.st_mode & 0077, 0u);  // this user only

    QCOMPARE(handOff(callback(), m_socket), accepted);
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.url, std::optional<QString>(callback()));
    QCOMPARE(out.error, QString());
    // Done: nobody listens any more, and a late cancel reports nothing.
    QCOMPARE(handOff(callback(), m_socket), notRunning);
    session.cancel();
    // Goes past the ten-minute limit. The call count must stay at one, so neither the cancel above
    // nor the expired limit reports a second time.
    time->advance(std::chrono::minutes(11));
    QCOMPARE(out.calls, 1);
}

void tst_BrowserSignIn::aCallbackNotOfThisSignInIsRefusedAndTheWaitGoesOn_data() {
    QTest::addColumn<QString>("forged");
    QTest::newRow("another state") << callback(QStringLiteral("state=T&code=evil"));
    QTest::newRow("no state") << callback(QStringLiteral("code=evil"));
    // Even two correct states are refused, as the parameter must occur once. The two rows after it
    // rule out loose matching: the name has to be exactly "state", and the value has to match to
    // its end and not just begin correctly.
    QTest::newRow("the state twice") << callback(QStringLiteral("state=S-1.x~&state=S-1.x~&code=evil"));
    QTest::newRow("the state in another item") << callback(QStringLiteral("xstate=S-1.x~&code=evil"));
    QTest::newRow("the state with a prefix") << callback(QStringLiteral("state=S-1.x~S&code=evil"));
    QTest::newRow("an error with another state") << callback(QStringLiteral("error=access_denied&state=T"));
    QTest::newRow("another scheme") << QStringLiteral("com.googleusercontent.apps.other:/oauthredirect?state=S-1.x~&code=c");
    QTest::newRow("a web address") << QStringLiteral("https://example.com/?state=S-1.x~&code=c");
    QTest::newRow("not an address") << QStringLiteral("::::");
}

void tst_BrowserSignIn::aCallbackNotOfThisSignInIsRefusedAndTheWaitGoesOn() {
    QFETCH(QString, forged);
    auto time = std::make_shared<VirtualTime>();
    Outcome out;
    BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), options(time));
    QVERIFY(session.start());
    // The refusal goes to the program that brought the callback, while the session itself learns
    // nothing and keeps waiting.
    QCOMPARE(handOff(forged, m_socket), notThisSignIn);
    QCOMPARE(out.calls, 0); // the real sign-in still waits, and gets its own callback
    // Differs from the plain callback in three harmless ways: upper-case scheme, another order of
    // the parameters, and ~ written as %7E. The state is thus compared after decoding, yet the
    // completion gets the address exactly as it was received.
    const QString real = scheme.toUpper() + QStringLiteral(":/oauthredirect?code=c&state=S-1.x%7E"); // schemes ignore case
    QCOMPARE(handOff(real, m_socket), accepted);
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.url, std::optional<QString>(real));
    time->advance(std::chrono::minutes(11)); // ends the time-limit task
}

void tst_BrowserSignIn::theRunningInstanceSaysWhenNoSignInWaits() {
    // The process's listener listens for the whole run.
    auto listener = std::make_shared<CallbackListener>(m_socket);
    QVERIFY(listener->listen());
    QCOMPARE(handOff(callback(), m_socket), notWaiting);

    auto time = std::make_shared<VirtualTime>();
    auto o = options(time);
    // With a listener given, the session borrows it instead of opening its own socket, so ending
    // the session ends the wait but not the listening. That is why the answer here is notWaiting
    // and not notRunning.
    o.listener = listener;
    Outcome out;
    {
        BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), o);
        QVERIFY(session.start());
        QCOMPARE(handOff(callback(QStringLiteral("state=T")), m_socket), notThisSignIn);
        QCOMPARE(handOff(callback(), m_socket), accepted);
        QCOMPARE(out.calls, 1);
        // The session object still exists at this point; it is the accepted callback that ended
        // the wait.
        QCOMPARE(handOff(callback(), m_socket), notWaiting); // a second copy of the callback
    }
    // A session that ends unanswered leaves the listener listening and waiting for no one.
    {
        BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), o);
        QVERIFY(session.start());
        session.cancel();
        QCOMPARE(out.error, QStringLiteral("cancelled"));
    }
    QVERIFY(listener->isListening());
    QVERIFY(!listener->isWaiting());
    QCOMPARE(handOff(callback(), m_socket), notWaiting);
    time->advance(std::chrono::minutes(11));
}

// Creating a socket of another user would need that user's rights, so the test changes the
// expectation instead: the client is told to expect the next user ID and finds its own user at the
// other end.
void tst_BrowserSignIn::handsOverOnlyToThisUsersListener() {
    auto time = std::make_shared<VirtualTime>();
    Outcome out;
    BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), options(time));
    QVERIFY(session.start());
    // As if the socket were another user's: the code is not sent.
    QCOMPARE(handOff(callback(), m_socket, getuid() + 1),
             QStringLiteral("The program that answered for Kestavine isn't yours, so the sign-in wasn't passed on."));
    // Leaves time for anything the client might have sent to arrive before checking that the
    // session heard nothing. The hand-off after it shows that the session is still waiting.
    QTest::qWait(50);
    QCOMPARE(out.calls, 0);
    QCOMPARE(handOff(callback(), m_socket), accepted);
    time->advance(std::chrono::minutes(11));
}

void tst_BrowserSignIn::onlyAPrivateRuntimeFolderIsUsed_data() {
    QTest::addColumn<QString>("directory");
    QTest::addColumn<int>("userOffset"); // the user it must belong to, from this one
    QTest::addColumn<bool>("usable");
    const QString privateOne = directoryOfMode(0700);
    QTest::newRow("private") << privateOne << 0 << true;
    QTest::newRow("unset") << QString() << 0 << false;
    QTest::newRow("relative") << QStringLiteral("run") << 0 << false;
    QTest::newRow("missing") << privateOne + QStringLiteral("/gone") << 0 << false;
    QTest::newRow("shared with everyone") << directoryOfMode(01777) << 0 << false;
    QTest::newRow("readable by others") << directoryOfMode(0755) << 0 << false;
    QTest::newRow("open to the group") << directoryOfMode(0770) << 0 << false;
    // The folder is the same as in the first row; the expected owner is shifted by one, because
    // the test can't give a folder to someone else.
    QTest::newRow("another user's") << privateOne << 1 << false;
    // A link is refused even though its target passes, so the check looks at the path itself and
    // doesn't follow it.
    const QString link = TestSupport::freshDirectory() + QStringLiteral("/link");
    QFile::link(privateOne, link);
    QTest::newRow("a link to a private one") << link << 0 << false;
    const QString file = TestSupport::freshDirectory() + QStringLiteral("/file");
    QFile(file).open(QIODevice::WriteOnly);
    ::chmod(QFile::encodeName(file).constData(), 0700);
    QTest::newRow("a file") << file << 0 << false;
}

void tst_BrowserSignIn::onlyAPrivateRuntimeFolderIsUsed() {
    QFETCH(QString, directory);
    QFETCH(int, userOffset);
    QFETCH(bool, usable);
    QCOMPARE(CallbackHandoff::isPrivateDirectory(directory, getuid() + uid_t(userOffset)), usable);
    // socketPath() takes no user ID, so a row with a shifted owner has nothing to test beyond this
    // point.
    if (userOffset != 0) return;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // A null string stands for a variable that isn't set, which is different from one set to an
    // unusable value.
    if (directory.isNull()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", QFile::encodeName(directory));
    QString whyNot;
    const auto path = CallbackHandoff::socketPath(&whyNot);
    // Put back before the comparisons, because a failing QCOMPARE returns from the function and
    // would leave the changed variable to the tests that follow.
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(path, usable ? std::optional<QString>(directory + QStringLiteral("/com.kestavine.Kestavine.callback"))
                          : std::nullopt);
    QCOMPARE(whyNot, usable ? QString() : noPrivateFolder);
}

void tst_BrowserSignIn::withoutAPrivateRuntimeFolderTheSignInSaysWhy() {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    auto time = std::make_shared<VirtualTime>();
    QList<QUrl> opened;
    auto o = options(time, &opened);
    // With no path given, the session has to work one out from the environment, where the variable
    // has just been removed.
    o.socketPath.clear();
    Outcome out;
    BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), o);
    const bool started = session.start();
    qputenv("XDG_RUNTIME_DIR", saved);
    // start() reports success although no sign-in is possible. The reason arrives through the
    // completion, which can carry the text; a plain false could not. In
    // failsToStartWhenTheBrowserCannotOpen it is the other way round: false, and no call.
    QVERIFY(started);
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.error, noPrivateFolder);
    QVERIFY(opened.isEmpty()); // no page: its answer could not come back to us
}

void tst_BrowserSignIn::theSchemeHandlerStartSaysWhy_data() {
    QTest::addColumn<QString>("instance"); // "none", "idle" (runs, no sign-in waits), "waiting"
    QTest::addColumn<bool>("privateFolder");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::newRow("no instance runs") << "none" << true << 1 << notRunning;
    QTest::newRow("no sign-in waits") << "idle" << true << 1 << notWaiting;
    QTest::newRow("the sign-in waits") << "waiting" << true << 0 << QString();
    QTest::newRow("no private runtime folder") << "waiting" << false << 1 << noPrivateFolder;
}

void tst_BrowserSignIn::theSchemeHandlerStartSaysWhy() {
    QFETCH(QString, instance);
    QFETCH(bool, privateFolder);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString runtime = directoryOfMode(0700);
    // The file name must be the one the executable derives from XDG_RUNTIME_DIR, or the started
    // process would look for its instance elsewhere.
    auto listener = std::make_shared<CallbackListener>(runtime + QStringLiteral("/com.kestavine.Kestavine.callback"));
    if (instance != u"none") QVERIFY(listener->listen());
    // Starts the wait on the listener directly, with the state that the default callback carries,
    // so no session or browser is needed.
    if (instance == u"waiting") QVERIFY(listener->beginWait(scheme, QStringLiteral("S-1.x~")));
    int received = 0;
    connect(listener.get(), &CallbackListener::callbackReceived, this, [&] { ++received; });

    // The desktop starts the executable with the callback.
    QProcess handler;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (privateFolder) environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    else environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    handler.setProcessEnvironment(environment);
    handler.start(QStringLiteral(KESTAVINE_BINARY_DIR "/src/kestavine"), {callback()});
    QVERIFY(handler.waitForStarted());
    // The listener that has to answer the started process lives in this one, so the event loop
    // must keep running. A blocking waitForFinished() would leave the process without its answer.
    QTRY_VERIFY_WITH_TIMEOUT(handler.state() == QProcess::NotRunning, 15000);
    QCOMPARE(handler.exitCode(), status);
    QCOMPARE(QString::fromUtf8(handler.readAllStandardError()).trimmed(), message);
    // In the row without a private folder the listener waits correctly, but the process can't find
    // it, so nothing may arrive here.
    QCOMPARE(received, status == 0 ? 1 : 0);
}

void tst_BrowserSignIn::cancelAndTimeLimitEndAsCancelled() {
    auto time = std::make_shared<VirtualTime>();
    Outcome out;
    {
        BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), options(time));
        QVERIFY(session.start());
        // One second short of the limit nothing has happened; the next step reaches exactly ten
        // minutes and ends the wait, without an address and as a cancel.
        time->advance(std::chrono::minutes(9) + std::chrono::seconds(59));
        QCOMPARE(out.calls, 0);
        time->advance(std::chrono::seconds(1));
        QCOMPARE(out.calls, 1);
        QVERIFY(!out.url);
        QCOMPARE(out.error, QStringLiteral("cancelled"));
        QCOMPARE(handOff(callback(), m_socket), notRunning);
    }
    // Resets the count, so the single call checked below belongs to the second session.
    out = {};
    BrowserAuthenticationSession session(QUrl(page), scheme, recorder(out), options(time));
    QVERIFY(session.start());
    session.cancel();
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.error, QStringLiteral("cancelled"));
    time->advance(std::chrono::minutes(11));  // ends the time-limit task
}

void tst_BrowserSignIn::failsToStartWhenTheBrowserCannotOpen() {
    auto time = std::make_shared<VirtualTime>();
    auto o = options(time);
    o.openURL = [](const QUrl&, std::function<void()>) { return false; };
    int calls = 0;
    BrowserAuthenticationSession session(QUrl(page), scheme, [&](auto, auto) { ++calls; }, o);
    // When start() returns false the completion must stay silent, as the caller already has its
    // answer. This holds for a browser that won't open and, further down, for a scheme that can't
    // be registered.
    QVERIFY(!session.start());
    QCOMPARE(handOff(callback(), m_socket), notRunning);
    auto unregistered = options(time);
    unregistered.registerScheme = [](const QString&) { return false; };
    BrowserAuthenticationSession second(QUrl(page), scheme, [&](auto, auto) { ++calls; }, unregistered);
    QVERIFY(!second.start());
    QCOMPARE(calls, 0);
}

void tst_BrowserSignIn::aBrowserThatFailsAfterwardsEndsTheWait() {
    auto time = std::make_shared<VirtualTime>();
    auto o = options(time);
    std::function<void()> failed;
    o.openURL = [&failed](const QUrl&, std::function<void()> failedLater) {
        // Keeps the function that the session passed along for reporting a late failure, so that
        // the test can call it when it likes. Each session started with these options replaces it.
        failed = std::move(failedLater);
        return true;
    };
    Outcome out;
    auto session = std::make_unique<BrowserAuthenticationSession>(QUrl(page), scheme, recorder(out), o);
    QVERIFY(session->start());
    QVERIFY(failed);
    QCOMPARE(out.calls, 0);
    // xdg-open found no browser: the sign-in ends at once with that reason, and listens no more.
    failed();
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.error, QStringLiteral("The browser couldn't show the sign-in page."));
    QCOMPARE(handOff(callback(), m_socket), notRunning);
    // A repeated report, and after it the expired time limit, must not lead to a second
    // completion.
    failed();
    time->advance(std::chrono::minutes(11));
    QCOMPARE(out.calls, 1);
    // A report after the session is gone touches nothing.
    Outcome later;
    auto gone = std::make_unique<BrowserAuthenticationSession>(QUrl(page), scheme, recorder(later), o);
    QVERIFY(gone->start());
    // The test still holds the session's failure function after this line. Calling it must not
    // reach into the destroyed object, and the completion must not run either.
    gone.reset();
    failed();
    QCOMPARE(later.calls, 0);
}

// These tests create no window, so a core application is enough and no display is needed.
QTEST_GUILESS_MAIN(tst_BrowserSignIn)
#include "tst_BrowserSignIn.moc"
