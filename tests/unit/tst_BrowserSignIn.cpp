// The browser sign-in on Linux: the scheme handler's desktop entry, the hand-off socket
// between a second start of the executable and the waiting instance, and the waiting session.
#include "System/WebAuthenticationCanceledError.h"
#include "System/linux/BrowserAuthenticationSession.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/URLSchemeRegistration.h"
#include "Utilities/VirtualTime.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {
const QString scheme = QStringLiteral("com.googleusercontent.apps.123-abc");

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The client side blocks, so it runs on another thread while this one serves the socket.
int handOff(const QString& url, const QString& socket) {
    std::atomic<int> status = -1;
    std::thread client([&] { status = CallbackHandoff::sendCallback(url, socket); });
    while (status < 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
    return status;
}

struct Outcome {
    int calls = 0;
    std::optional<QString> url;
    bool cancelled = false;
};
} // namespace

class tst_BrowserSignIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registersTheSchemeHandler();
    void refusesSchemesThatAreNotSchemes();
    void handsTheCallbackToTheWaitingSession();
    void ignoresOtherSchemesAndNoListener();
    void cancelAndTimeLimitEndAsCancelled();
    void failsToStartWhenTheBrowserCannotOpen();

private:
    BrowserAuthenticationSession::Options options(std::shared_ptr<VirtualTime> time, QList<QUrl>* opened = nullptr);
    QString m_socket;
};

void tst_BrowserSignIn::initTestCase() {
    const QString home = TestSupport::freshDirectory();
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    m_socket = TestSupport::freshDirectory() + QStringLiteral("/callback.sock");
}

BrowserAuthenticationSession::Options tst_BrowserSignIn::options(std::shared_ptr<VirtualTime> time, QList<QUrl>* opened) {
    BrowserAuthenticationSession::Options o;
    o.openURL = [opened](const QUrl& url) {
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
    existing.write("[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
                   "x-scheme-handler/" + scheme.toUtf8() + "=old.desktop\ntext/html=browser.desktop\n");
    existing.close();

    QVERIFY(URLSchemeRegistration::registerScheme(scheme, QStringLiteral("/opt/My \"Apps\"/kestavine")));
    const QString entry = readFile(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                                   "/com.kestavine.Kestavine-callback.desktop");
    QVERIFY2(entry.contains("\nExec=\"/opt/My \\\\\"Apps\\\\\"/kestavine\" %u\n"), qPrintable(entry));
    QVERIFY(entry.contains("\nMimeType=x-scheme-handler/" + scheme + ";\n"));
    QVERIFY(entry.contains("\nIcon=com.kestavine.Kestavine\n"));
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(QStringLiteral("desktop-file-validate"),
                   {QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                    "/com.kestavine.Kestavine-callback.desktop"});
    QVERIFY(validate.waitForFinished(20000));
    QVERIFY2(validate.exitCode() == 0 && validate.readAll().trimmed().isEmpty(), "the scheme handler entry is not valid");
    QCOMPARE(readFile(config + "/mimeapps.list"),
             "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
             "x-scheme-handler/" + scheme + "=com.kestavine.Kestavine-callback.desktop\ntext/html=browser.desktop\n");

    QVERIFY(URLSchemeRegistration::registerScheme(QStringLiteral("other.scheme"), QStringLiteral("/usr/bin/kestavine")));
    QVERIFY(readFile(config + "/mimeapps.list").contains("\nx-scheme-handler/other.scheme=com.kestavine.Kestavine-callback.desktop\n"));
    QCOMPARE(URLSchemeRegistration::execLine(QStringLiteral("/a/100%/b")), QStringLiteral("\"/a/100%%/b\" %u"));
}

void tst_BrowserSignIn::refusesSchemesThatAreNotSchemes() {
    for (const char* bad : {"", "1abc", "a b", "x\nExec=evil", "a/b", "a:b"})
        QVERIFY2(!URLSchemeRegistration::registerScheme(QString::fromUtf8(bad), QStringLiteral("/usr/bin/kestavine")), bad);
}

void tst_BrowserSignIn::handsTheCallbackToTheWaitingSession() {
    auto time = std::make_shared<VirtualTime>();
    QList<QUrl> opened;
    Outcome out;
    const QUrl page(QStringLiteral("http://127.0.0.1:9/o/oauth2/v2/auth?state=S"));
    BrowserAuthenticationSession session(page, scheme, [&](std::optional<QString> url, std::exception_ptr error) {
        ++out.calls;
        out.url = url;
        out.cancelled = bool(error);
    }, options(time, &opened));
    QVERIFY(session.start());
    QCOMPARE(opened, QList<QUrl>{page});

    struct stat st {};
    QCOMPARE(stat(QFile::encodeName(m_socket).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0077, 0u);  // this user only

    const QString callback = scheme + QStringLiteral(":/oauthredirect?state=S&code=4%2F0Ab");
    QCOMPARE(handOff(callback, m_socket), 0);
    QCOMPARE(out.calls, 1);
    QCOMPARE(out.url, std::optional<QString>(callback));
    QVERIFY(!out.cancelled);
    // Done: nobody listens any more, and a late cancel reports nothing.
    QCOMPARE(handOff(callback, m_socket), 1);
    session.cancel();
    time->advance(std::chrono::minutes(11));
    QCOMPARE(out.calls, 1);
}

void tst_BrowserSignIn::ignoresOtherSchemesAndNoListener() {
    QCOMPARE(handOff(scheme + ":/oauthredirect?code=c", m_socket), 1);  // no instance waits
    auto time = std::make_shared<VirtualTime>();
    Outcome out;
    BrowserAuthenticationSession session(QUrl("http://127.0.0.1:9/"), scheme,
                                         [&](std::optional<QString>, std::exception_ptr) { ++out.calls; }, options(time));
    QVERIFY(session.start());
    QCOMPARE(handOff(QStringLiteral("https://example.com/?code=c"), m_socket), 1);
    QCOMPARE(handOff(QStringLiteral("com.googleusercontent.apps.other:/oauthredirect?code=c"), m_socket), 1);
    QCOMPARE(out.calls, 0);  // still waiting for its own callback
    QCOMPARE(handOff(scheme.toUpper() + ":/oauthredirect?code=c", m_socket), 0);  // schemes ignore case
    QCOMPARE(out.calls, 1);
    time->advance(std::chrono::minutes(11));  // ends the time-limit task
}

void tst_BrowserSignIn::cancelAndTimeLimitEndAsCancelled() {
    auto time = std::make_shared<VirtualTime>();
    Outcome out;
    auto record = [&](std::optional<QString> url, std::exception_ptr error) {
        ++out.calls;
        out.url = url;
        try {
            if (error) std::rethrow_exception(error);
        } catch (const WebAuthenticationCanceledError&) {
            out.cancelled = true;
        }
    };
    {
        BrowserAuthenticationSession session(QUrl("http://127.0.0.1:9/"), scheme, record, options(time));
        QVERIFY(session.start());
        time->advance(std::chrono::minutes(9) + std::chrono::seconds(59));
        QCOMPARE(out.calls, 0);
        time->advance(std::chrono::seconds(1));
        QCOMPARE(out.calls, 1);
        QVERIFY(out.cancelled && !out.url);
        QCOMPARE(handOff(scheme + ":/oauthredirect?code=c", m_socket), 1);
    }
    out = {};
    BrowserAuthenticationSession session(QUrl("http://127.0.0.1:9/"), scheme, record, options(time));
    QVERIFY(session.start());
    session.cancel();
    QCOMPARE(out.calls, 1);
    QVERIFY(out.cancelled);
    time->advance(std::chrono::minutes(11));  // ends the time-limit task
}

void tst_BrowserSignIn::failsToStartWhenTheBrowserCannotOpen() {
    auto time = std::make_shared<VirtualTime>();
    auto o = options(time);
    o.openURL = [](const QUrl&) { return false; };
    int calls = 0;
    BrowserAuthenticationSession session(QUrl("http://127.0.0.1:9/"), scheme, [&](auto, auto) { ++calls; }, o);
    QVERIFY(!session.start());
    QCOMPARE(handOff(scheme + ":/oauthredirect?code=c", m_socket), 1);
    auto unregistered = options(time);
    unregistered.registerScheme = [](const QString&) { return false; };
    BrowserAuthenticationSession second(QUrl("http://127.0.0.1:9/"), scheme, [&](auto, auto) { ++calls; }, unregistered);
    QVERIFY(!second.start());
    QCOMPARE(calls, 0);
}

QTEST_GUILESS_MAIN(tst_BrowserSignIn)
#include "tst_BrowserSignIn.moc"
