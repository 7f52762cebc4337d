// The whole sign-in as a user goes through it: this process is the running instance whose
// account service waits on the hand-off socket; it plays the browser against localcloud's
// Google pages and starts the built kestavine executable with the callback URL, as the desktop
// would. The session must end up in the real Secret Service and nowhere else.
#include "Services/Account/AuthService.h"
#include "Services/Local/UserDefaults.h"
#include "System/linux/BrowserAuthenticationSession.h"
#include "System/linux/BrowserAuthenticationSessionFactory.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/LinuxSystem.h"
#include "support/AuthTestSupport.h"
#include "support/AwaitTask.h"
#include "support/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

namespace {
const QString clientID = QStringLiteral("e2e-client.apps.googleusercontent.com");
const QString scheme = QStringLiteral("com.googleusercontent.apps.e2e-client");
const QString kestavine = QStringLiteral(KESTAVINE_BINARY_DIR "/src/kestavine");
} // namespace

class tst_SignInEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void signInThroughTheBrowserAndTheHandOff();

private:
    QProcess m_localcloud;
    QUrl m_base;
};

void tst_SignInEndToEnd::initTestCase() {
    KESTAVINE_REQUIRE_EMULATOR("auth");
    AuthTestSupport::resetAuthEmulator();
    m_localcloud.start(QStringLiteral(KESTAVINE_BINARY_DIR "/tools/localcloud/localcloud"),
                       {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--client-id"), clientID});
    QVERIFY(m_localcloud.waitForStarted());
    QTRY_VERIFY(m_localcloud.canReadLine());
    const QString line = QString::fromUtf8(m_localcloud.readLine()).trimmed();
    m_base = QUrl(QStringLiteral("http://") + line.section(QLatin1Char(' '), -1));
    QVERIFY2(m_base.port() > 0, qPrintable(line));
}

void tst_SignInEndToEnd::cleanupTestCase() {
    m_localcloud.kill();
    m_localcloud.waitForFinished();
}

void tst_SignInEndToEnd::signInThroughTheBrowserAndTheHandOff() {
    QList<QUrl> opened;
    auto options = BrowserAuthenticationSession::Options::system(kestavine);
    options.openURL = [&](const QUrl& url) {
        opened.append(url);
        return true;
    };
    // The process's own secure store, as the composition root builds it.
    const std::shared_ptr<SecureStore> store = LinuxSystem::shared().secureStore;
    UserDefaults defaults(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/kestavine/defaults.json"));
    AuthService::Configuration c;
    c.apiKey = QStringLiteral("fake-api-key");
    c.clientID = clientID;
    c.reversedClientID = scheme;
    c.isConfigured = true;
    c.endpoints.authorization = m_base;
    c.endpoints.token = m_base;
    c.endpoints.identity = AuthTestSupport::emulatorBase(QStringLiteral("/identitytoolkit.googleapis.com"));
    c.endpoints.secureToken = AuthTestSupport::emulatorBase(QStringLiteral("/securetoken.googleapis.com"));
    AuthService::Dependencies d;
    d.secureStore = store;
    d.defaults = &defaults;
    d.webAuthentication = std::make_shared<BrowserAuthenticationSessionFactory>(options);
    AuthService service(c, d);
    std::optional<KestavineUserSession> published;
    auto sub = service.currentUser.subscribe([&](const auto& u) { published = u; });

    QWindow window;
    auto signIn = service.signIn(&window);
    QCOMPARE(opened.size(), 1);
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) +
                          QStringLiteral("/com.kestavine.Kestavine-callback.desktop");
    QFile desktop(entry);
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QByteArray entryText = desktop.readAll();
    QVERIFY(entryText.contains("Exec=\"" + kestavine.toUtf8() + "\" %u"));
    QVERIFY(entryText.contains("MimeType=x-scheme-handler/" + scheme.toUtf8() + ";"));

    // The browser: load the page, which redirects to the app's scheme.
    QByteArray page;
    QNetworkAccessManager nam;
    QNetworkRequest request(opened[0]);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nam.get(request);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    const QString callback = QString::fromUtf8(reply->rawHeader("Location"));
    reply->deleteLater();
    QVERIFY(callback.startsWith(scheme + QStringLiteral(":/oauthredirect?")));

    // Another program fires a callback of the scheme first, with a state of its own: refused,
    // and the real sign-in still waits.
    QProcess forger;
    forger.start(kestavine, {scheme + QStringLiteral(":/oauthredirect?state=forged&code=attacker-code")});
    QVERIFY(forger.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(forger.state() == QProcess::NotRunning, 10000);
    QCOMPARE(forger.exitCode(), 1);
    QCOMPARE(forger.readAllStandardError().trimmed(),
             QByteArray("Kestavine isn't waiting for this sign-in. Start the sign-in again from Kestavine."));
    QCOMPARE(service.isAuthenticating.get(), true);

    // The desktop: the scheme handler starts the executable with the URL.
    QProcess handler;
    handler.start(kestavine, {callback});
    QVERIFY(handler.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(handler.state() == QProcess::NotRunning, 10000);
    QCOMPARE(handler.exitCode(), 0);
    QVERIFY(!handler.readAllStandardError().contains("code="));

    TestSupport::await(std::move(signIn));
    QCOMPARE(service.authErrorMessage.get(), std::nullopt);
    QVERIFY(published);
    QCOMPARE(published->email, std::optional<QString>("ada@example.com"));
    QCOMPARE(published->displayName, std::optional<QString>("Ada Lovelace"));

    // The session is in the Secret Service under the service and key earlier releases used.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {"lookup", "server", "Kestavine", "user", "kestavine.oauthSession"});
    QVERIFY(lookup.waitForFinished());
    const auto stored = StoredAuthSession::fromJsonBytes(lookup.readAllStandardOutput());
    QVERIFY2(stored, "secret-tool found no readable session");
    QCOMPARE(stored->uid, published->uid);

    // And in no file under HOME in the clear (the emulators' own working data is theirs).
    const QString emulatorState = qEnvironmentVariable("KESTAVINE_EMULATOR_STATE");
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        if (!emulatorState.isEmpty() && path.startsWith(emulatorState + QLatin1Char('/'))) continue;
        QFile f(path);
        if (f.size() > 64 * 1024 * 1024 || !f.open(QIODevice::ReadOnly)) continue;
        const QByteArray content = f.readAll();
        ++scanned;
        QVERIFY2(!content.contains(stored->refreshToken.toUtf8()), qPrintable(path));
        QVERIFY2(!content.contains(stored->firebaseIDToken.toUtf8()), qPrintable(path));
    }
    QVERIFY(scanned > 0);

    // Nobody waits any more: a second hand-off is refused and says so.
    QProcess late;
    late.start(kestavine, {callback});
    QVERIFY(late.waitForFinished(10000));
    QCOMPARE(late.exitCode(), 1);

    service.signOut();
    QTRY_VERIFY([&] {
        QProcess again;
        again.start(QStringLiteral("secret-tool"), {"lookup", "server", "Kestavine", "user", "kestavine.oauthSession"});
        again.waitForFinished();
        return again.readAllStandardOutput().isEmpty();
    }());
}

QTEST_MAIN(tst_SignInEndToEnd)
#include "tst_SignInEndToEnd.moc"
