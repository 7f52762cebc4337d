// The account service against a scripted HTTP server, an in-memory secure store and a web
// sign-in the test completes by hand.
#include "Services/Account/AuthService.h"
#include "Services/Local/UserDefaults.h"
#include "System/WebAuthenticationCanceledError.h"
#include "System/WebAuthenticationStartError.h"
#include "Utilities/ReferenceDate.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeSecureStore.h"
#include "support/FakeWebAuthentication.h"
#include "support/AuthTestSupport.h"
#include "support/AwaitTask.h"
#include "support/PathStubHTTPServer.h"
#include "support/TaskOutcome.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

namespace {
// The stub server tells requests apart by these paths. Fixture hands the service the bare base URL
// as token endpoint and the base plus /identity or /securetoken for the other two, so /token,
// /v1/accounts:signInWithIdp and /v1/token are what the service itself must append.
const QString tokenPath = QStringLiteral("/token");
const QString idpPath = QStringLiteral("/identity/v1/accounts:signInWithIdp");
const QString refreshPath = QStringLiteral("/securetoken/v1/token");
// Has to stay in step with the client ID in Fixture: the same parts in reverse order. The tests
// build their callback addresses from it, and the redirect_uri of the token exchange is expected
// to start with it.
const QString scheme = QStringLiteral("com.googleusercontent.apps.123-abc");
// The id_token here is the value that must turn up again inside postBody of the identity request,
// which ties the two HTTP steps together.
const QByteArray googleTokens = R"({"access_token":"ya29.a","expires_in":3599,"id_token":"google-id-token"})";
const QByteArray idpAnswer = R"({"idToken":"fb-id-1","refreshToken":"rt-1","expiresIn":"3600","localId":"uid-1",
    "email":"ada@example.com","displayName":"Ada","photoUrl":"https://example.com/ada.png"})";

// The ID token comes first in the parameters but second in the JSON, so arg() receives the two in
// swapped order: %1 is the refresh token, %2 the ID token. The lifetime is a string of digits, as
// in the identity answer, so each refresh yields 3600 seconds.
QByteArray refreshAnswer(const char* idToken, const char* refreshToken, const char* uid = "uid-1") {
    return QStringLiteral(R"({"expires_in":"3600","refresh_token":"%1","id_token":"%2","user_id":"%3","token_type":"Bearer"})")
        .arg(QLatin1String(refreshToken), QLatin1String(idToken), QLatin1String(uid))
        .toUtf8();
}

// The order of the members matters, because they are destroyed from the last to the first. The
// subscriptions, whose callbacks write to the two lists, go before the lists, and the service goes
// before the defaults it holds by plain pointer and before the server it talks to.
struct Fixture {
    PathStubHTTPServer server;
    std::shared_ptr<FakeSecureStore> store = std::make_shared<FakeSecureStore>();
    std::shared_ptr<FakeWebAuthenticationFactory> web = std::make_shared<FakeWebAuthenticationFactory>();
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    UserDefaults defaults{TestSupport::freshDirectory() + QStringLiteral("/defaults.json")};
    std::unique_ptr<AuthService> service;
    QList<std::optional<KestavineUserSession>> published;
    QList<bool> authenticating;
    Subscription userSub, authSub;
    QWindow window;

    explicit Fixture(bool configured = true, bool offline = false, QNetworkAccessManager* network = nullptr) {
        AuthService::Configuration c;
        c.apiKey = QStringLiteral("test-key");
        c.clientID = QStringLiteral("123-abc.apps.googleusercontent.com");
        c.reversedClientID = scheme;
        c.isConfigured = configured;
        c.endpoints.authorization = server.baseURL();
        c.endpoints.token = server.baseURL();
        c.endpoints.identity = QUrl(server.baseURL().toString() + QStringLiteral("/identity"));
        c.endpoints.secureToken = QUrl(server.baseURL().toString() + QStringLiteral("/securetoken"));
        // Just the refresh endpoint moves to a local port where no server is expected, so a
        // refresh fails at connecting while the rest of the configuration stays valid.
        if (offline) c.endpoints.secureToken = QUrl(QStringLiteral("http://127.0.0.1:1/securetoken"));
        AuthService::Dependencies d;
        d.secureStore = store;
        d.defaults = &defaults;
        d.webAuthentication = web;
        d.clock = time;
        d.network = network;
        service = std::make_unique<AuthService>(c, d);
        userSub = service->currentUser.subscribe([this](const auto& u) { published.append(u); });
        authSub = service->isAuthenticating.subscribe([this](bool b) { authenticating.append(b); });
        // Whatever was delivered while subscribing is dropped, so the lists hold changes made
        // after construction and a test can compare them as a whole.
        published.clear();
        authenticating.clear();
    }

    // Writes the entry straight into the store's items, without the service knowing. The expiry
    // counts from the virtual clock, so secondsLeft alone decides whether the service finds the
    // token fresh or due for a refresh; the limit is 120 seconds.
    StoredAuthSession storeSession(int secondsLeft, const char* refreshToken = "rt-0") {
        StoredAuthSession s;
        s.uid = QStringLiteral("uid-1");
        s.email = QStringLiteral("ada@example.com");
        s.displayName = QStringLiteral("Ada");
        s.firebaseIDToken = QStringLiteral("fb-id-0");
        s.refreshToken = QString::fromLatin1(refreshToken);
        s.expiresAt = time->now().addSecs(secondsLeft);
        store->items.insert(AuthService::storageKey, s.toJsonBytes());
        return s;
    }
    // Looks into the store directly instead of asking the service, because a token request could
    // itself refresh, move or publish a session and so change what is being checked.
    std::optional<StoredAuthSession> stored() const {
        if (!store->items.contains(AuthService::storageKey)) return std::nullopt;
        return StoredAuthSession::fromJsonBytes(store->items.value(AuthService::storageKey));
    }
    QString callback(const QString& query) const { return scheme + QStringLiteral(":/oauthredirect?") + query; }
    // Takes the state from the latest web session, so a sign-in must have opened one before this
    // is called. The code is percent-encoded on purpose: 4%2F0Ab must reach the token exchange as
    // 4/0Ab.
    QString goodCallback() const { return callback(QStringLiteral("state=") + web->last()->state() + QStringLiteral("&code=4%2F0Ab")); }

    // Signs in, answering the browser with `callbackURL` (or the right one when empty).
    void signIn(std::optional<QString> callbackURL = QString(), std::exception_ptr error = nullptr) {
        auto task = service->signIn(&window);
        // The flow runs up to the waiting browser inside the signIn() call itself, so the web
        // session exists and is started before the task is awaited.
        QVERIFY(web->last() && web->last()->started);
        // Three cases: an empty string, the default, becomes the right callback; any other string
        // goes through as given; nullopt stays nullopt and means the browser came back without an
        // address.
        web->last()->complete(callbackURL && callbackURL->isEmpty() ? std::optional<QString>(goodCallback()) : callbackURL, error);
        TestSupport::await(std::move(task));
    }

    // Gives the token, or "error: " followed by the error's description, so success and failure
    // can be compared as one string.
    QString token() { return AuthTestSupport::tokenOrError(*service); }
};
} // namespace

// Each test builds its own Fixture, so no session, queued answer or clock position carries over
// from one to the next. A slot ending in _data supplies the rows for the slot of the same name,
// which Qt Test runs once per row.
class tst_AuthService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInPreconditionsOnlySetTheMessage();
    void signInStoresAndPublishesTheSession();
    void signInFailures_data();
    void signInFailures();
    void callbackFailuresSendNoTokenRequest();
    void secondSignInWhileOneRunsIsRefused();
    void signOutCancelsTheWaitingFlow();
    void lateCompletionAfterSignOutStoresNothing();
    void keyringWriteFailureIsASignInFailure();
    void restore_data();
    void restore();
    void restoringTheSameUserDoesNotPublishAgain();
    void tokenWithoutSessionThrowsNotSignedIn();
    void signOutDuringTokenReadDoesNotPublishAgain();
    void tokenRefreshesAndUsesTheNewRefreshToken();
    void tokenRefreshFailures_data();
    void tokenRefreshFailures();
    void transferCutShortIsATimeOut();
    void concurrentCallersShareOneRefresh();
    void refreshFinishingAfterSignOutIsDropped();
    void olderSessionMovesOutOfTheDefaultsStore();
};

// Both checks come before any work starts. isAuthenticating does not even flicker, and without a
// configuration no web session is created; the message is the one visible result.
void tst_AuthService::signInPreconditionsOnlySetTheMessage() {
    Fixture unconfigured(false);
    TestSupport::await(unconfigured.service->signIn(&unconfigured.window));
    QCOMPARE(unconfigured.service->authErrorMessage.get(), std::optional<QString>("Kestavine is missing its Firebase configuration."));
    QVERIFY(unconfigured.authenticating.isEmpty());
    QVERIFY(unconfigured.web->sessions.isEmpty());

    Fixture f;
    TestSupport::await(f.service->signIn(nullptr));
    QCOMPARE(f.service->authErrorMessage.get(),
             std::optional<QString>("Kestavine could not find a window to present Google sign-in."));
    QVERIFY(f.authenticating.isEmpty() && f.published.isEmpty());
}

// Follows the whole chain: the callback's code goes to /token, the id_token from there goes to the
// identity endpoint, and that answer becomes the stored session and the published user. The second
// half then inspects what was sent on the way.
void tst_AuthService::signInStoresAndPublishesTheSession() {
    Fixture f;
    f.server.enqueueJson(tokenPath, googleTokens);
    f.server.enqueueJson(idpPath, idpAnswer);
    f.signIn();

    QCOMPARE(f.authenticating, (QList<bool>{true, false}));
    QCOMPARE(f.published.size(), 1);
    QCOMPARE(f.published[0]->uid, QStringLiteral("uid-1"));
    QCOMPARE(f.published[0]->photoURL, std::optional<QUrl>(QUrl("https://example.com/ada.png")));
    QCOMPARE(f.service->authErrorMessage.get(), std::nullopt);
    const auto stored = f.stored();
    QVERIFY(stored);
    QCOMPARE(stored->firebaseIDToken, QStringLiteral("fb-id-1"));
    QCOMPARE(stored->refreshToken, QStringLiteral("rt-1"));
    // The answer's expiresIn of "3600" is turned into a point in time on the virtual clock.
    // Nothing advances that clock in this test, so the comparison can be exact.
    QCOMPARE(stored->expiresAt, f.time->now().addSecs(3600));

    // The page got the challenge of the verifier that the token exchange sends, and no secret.
    const QUrlQuery page(f.web->last()->url);
    QCOMPARE(f.web->last()->scheme, scheme);
    const auto token = f.server.requestsTo(tokenPath).value(0);
    QCOMPARE(token.contentType, QByteArray("application/x-www-form-urlencoded"));
    const QUrlQuery form(QString::fromUtf8(token.body));
    const QString verifier = form.queryItemValue("code_verifier");
    // PKCE allows verifiers of 43 to 128 characters. The length is fixed here, while the content
    // is checked through its challenge in the next comparison.
    QCOMPARE(verifier.size(), 64);
    QCOMPARE(page.queryItemValue("code_challenge"), AuthService::codeChallenge(verifier));
    // Compares the body as text and not field by field, so it also fixes the order of the fields
    // and the escaping: the slash in the code and the colon in the redirect address are sent as
    // they are.
    QCOMPARE(QString::fromUtf8(token.body),
             "client_id=123-abc.apps.googleusercontent.com&code=4/0Ab&code_verifier=" + verifier +
                 "&grant_type=authorization_code&redirect_uri=" + scheme + ":/oauthredirect");

    const auto idp = f.server.requestsTo(idpPath).value(0);
    QCOMPARE(idp.url.query(), QStringLiteral("key=test-key"));
    QCOMPARE(idp.contentType, QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(idp.body).object();
    // postBody is a form-encoded string inside the JSON body, so its content is compared as one
    // text.
    QCOMPARE(body.value("postBody").toString(), QStringLiteral("id_token=google-id-token&providerId=google.com"));
    QVERIFY(body.value("returnIdpCredential").toBool() && body.value("returnSecureToken").toBool());
    QVERIFY(!body.value("requestUri").toString().isEmpty());
}

// An idpStatus of 0 means that the flow must end at the token exchange, and no identity answer is
// queued for that row.
void tst_AuthService::signInFailures_data() {
    QTest::addColumn<int>("tokenStatus");
    QTest::addColumn<QByteArray>("tokenBody");
    QTest::addColumn<int>("idpStatus");
    QTest::addColumn<QByteArray>("idpBody");
    QTest::addColumn<QString>("message");
    const QByteArray badVerifier = R"({"error": "invalid_grant", "error_description": "Bad Request"})";
    // Here "error" is a plain string and not an object with a message, and the user sees the
    // complete body. In the identity rows below, the code in error.message is instead mapped to a
    // sentence.
    QTest::newRow("wrong verifier") << 400 << badVerifier << 0 << QByteArray() << QString::fromUtf8(badVerifier);
    // 204 counts as success, so the empty body fails at decoding. The empty 502 further down fails
    // on its status and gets a different message.
    QTest::newRow("token 204") << 204 << QByteArray() << 0 << QByteArray() << "Kestavine couldn't decode the sign-in response.";
    QTest::newRow("token without id_token") << 200 << QByteArray(R"({"access_token":"a"})") << 0 << QByteArray()
                                            << "Kestavine couldn't decode the sign-in response.";
    QTest::newRow("token 502 empty") << 502 << QByteArray() << 0 << QByteArray() << "The server returned an unexpected response.";
    QTest::newRow("idp rejects the credential")
        << 200 << googleTokens << 400 << QByteArray(R"({"error":{"code":400,"message":"INVALID_IDP_RESPONSE"}})")
        << "Google sign-in returned an expired or invalid credential. Please try again.";
    QTest::newRow("provider disabled") << 200 << googleTokens << 400
                                       << QByteArray(R"({"error":{"code":400,"message":"OPERATION_NOT_ALLOWED"}})")
                                       << "Google sign-in isn't enabled for this Firebase project.";
    // A 200 with usable tokens is still refused when localId is absent, since a session needs the
    // user's uid.
    QTest::newRow("idp answer without localId")
        << 200 << googleTokens << 200 << QByteArray(R"({"idToken":"i","refreshToken":"r","expiresIn":"3600"})")
        << "Kestavine couldn't decode the sign-in response.";
}

void tst_AuthService::signInFailures() {
    QFETCH(int, tokenStatus);
    QFETCH(QByteArray, tokenBody);
    QFETCH(int, idpStatus);
    QFETCH(QByteArray, idpBody);
    QFETCH(QString, message);
    Fixture f;
    f.storeSession(3000);  // a failed sign-in leaves no session behind
    f.server.enqueueJson(tokenPath, tokenBody, tokenStatus);
    if (idpStatus) f.server.enqueueJson(idpPath, idpBody, idpStatus);
    f.signIn();
    QCOMPARE(f.service->authErrorMessage.get(), std::optional<QString>(message));
    // The service never loaded the session put into the store above, so nobody was signed in from
    // its point of view. The failed sign-in still publishes nullopt once, unlike a failed restore,
    // which publishes nothing.
    QCOMPARE(f.published, (QList<std::optional<KestavineUserSession>>{std::nullopt}));
    QCOMPARE(f.authenticating, (QList<bool>{true, false}));
    QVERIFY(!f.stored());
}

void tst_AuthService::callbackFailuresSendNoTokenRequest() {
    struct Case {
        std::optional<QString> query;
        std::exception_ptr error;
        QString message;
    };
    // The refusal without any state or code shows that the provider's own error text is passed on.
    // The three rows without a query differ in the exception alone, from none to canceled to start
    // failure, and each must lead to its own message.
    const QList<Case> cases = {
        {QStringLiteral("state=forged&code=c"), nullptr,
         "Kestavine rejected the Google sign-in callback because the request state didn't match."},
        {QStringLiteral("error=access_denied"), nullptr, "access_denied"},
        {std::nullopt, nullptr, "Google sign-in completed without returning a callback URL."},
        {std::nullopt, std::make_exception_ptr(WebAuthenticationCanceledError()), "Google sign-in was canceled."},
        // The browser reported afterwards that it could not show the page.
        {std::nullopt, std::make_exception_ptr(WebAuthenticationStartError()), "Kestavine couldn't start the Google sign-in window."},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.signIn(c.query ? std::optional<QString>(f.callback(*c.query)) : std::nullopt, c.error);
        QCOMPARE(f.service->authErrorMessage.get(), std::optional<QString>(c.message));
        // No request at all means the callback is judged before the code is used, so a code that
        // arrives with the wrong state is not exchanged.
        QVERIFY(f.server.requests.isEmpty());
        QCOMPARE(f.service->isAuthenticating.get(), false);
    }
    Fixture f;
    // The other way of not starting: the web session refuses at once instead of reporting it later
    // through the completion. The user must see the same message for both.
    f.web->startSucceeds = false;
    TestSupport::await(f.service->signIn(&f.window));
    QCOMPARE(f.service->authErrorMessage.get(), std::optional<QString>("Kestavine couldn't start the Google sign-in window."));
}

void tst_AuthService::secondSignInWhileOneRunsIsRefused() {
    Fixture f;
    auto first = f.service->signIn(&f.window);
    // The refused call finishes by itself while the first still waits for the browser. It must
    // neither open a second web session nor reset isAuthenticating, which belongs to the first
    // flow, and the first must still be able to finish.
    TestSupport::await(f.service->signIn(&f.window));
    QCOMPARE(f.web->sessions.size(), 1);
    QCOMPARE(f.service->isAuthenticating.get(), true);
    f.server.enqueueJson(tokenPath, googleTokens);
    f.server.enqueueJson(idpPath, idpAnswer);
    f.web->last()->complete(f.goodCallback());
    TestSupport::await(std::move(first));
    QVERIFY(f.service->currentUser.get());
}

void tst_AuthService::signOutCancelsTheWaitingFlow() {
    Fixture f;
    auto task = f.service->signIn(&f.window);
    f.service->signOut();
    // The cancel happens inside signOut(), before the task is awaited. The waiting flow then ends
    // like a sign-in the user canceled, message included, and the second signOut() below clears
    // that message.
    QCOMPARE(f.web->last()->cancels, 1);
    TestSupport::await(std::move(task));
    QCOMPARE(f.service->authErrorMessage.get(), std::optional<QString>("Google sign-in was canceled."));
    QCOMPARE(f.service->isAuthenticating.get(), false);
    QVERIFY(!f.stored());
    f.service->signOut();
    QCOMPARE(f.service->authErrorMessage.get(), std::nullopt);
}

void tst_AuthService::lateCompletionAfterSignOutStoresNothing() {
    Fixture f;
    f.server.enqueueJson(tokenPath, googleTokens);
    // The last field, true, holds the answer back until release() is called, which lets the test
    // sign out while the request is under way.
    f.server.enqueue(idpPath, {200, idpAnswer, "application/json", true});
    auto task = f.service->signIn(&f.window);
    f.web->last()->complete(f.goodCallback());
    // Waiting for this request makes sure the token exchange is over and the service hangs on the
    // held answer. Signing out earlier would test a different point of the flow.
    QTRY_COMPARE(f.server.requestsTo(idpPath).size(), 1);
    f.service->signOut();
    f.server.release();
    TestSupport::await(std::move(task));
    QVERIFY(!f.stored());
    QCOMPARE(f.service->currentUser.get(), std::nullopt);
    // Sign-out and the dropped flow together publish one nullopt, not two, and the user from the
    // late answer does not appear in between.
    QCOMPARE(f.published, (QList<std::optional<KestavineUserSession>>{std::nullopt}));
    QCOMPARE(f.service->isAuthenticating.get(), false);
}

// Both HTTP steps succeed here and still nobody is signed in: a session that can't be stored is
// not published either. The store's own error text is appended to the message so that the user can
// see the cause.
void tst_AuthService::keyringWriteFailureIsASignInFailure() {
    Fixture f;
    f.store->writeError = QStringLiteral("The name org.freedesktop.secrets was not provided");
    f.server.enqueueJson(tokenPath, googleTokens);
    f.server.enqueueJson(idpPath, idpAnswer);
    f.signIn();
    QCOMPARE(f.service->authErrorMessage.get(),
             std::optional<QString>("Kestavine couldn't save your sign-in in the system keyring: "
                                    "The name org.freedesktop.secrets was not provided"));
    QCOMPARE(f.service->currentUser.get(), std::nullopt);
}

void tst_AuthService::restore_data() {
    QTest::addColumn<int>("secondsLeft");
    QTest::addColumn<int>("status");  // of the refresh; 0: none expected
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("keptStored");
    QTest::addColumn<QString>("message");
    QTest::newRow("ten minutes left") << 600 << 0 << QByteArray() << true << true << "";
    // The limit is inclusive: with 120 seconds or less to go the token is refreshed, so 120 leads
    // to a request while the 600 of the row above does not.
    QTest::newRow("exactly the margin refreshes") << 120 << 200 << refreshAnswer("fb-id-2", "rt-2") << true << true << "";
    QTest::newRow("expired, refreshed") << -60 << 200 << refreshAnswer("fb-id-2", "rt-2") << true << true << "";
    QTest::newRow("refresh token revoked")
        << 60 << 400 << QByteArray(R"({"error":{"code":400,"message":"INVALID_REFRESH_TOKEN"}})") << false << false
        << "Your Kestavine session expired. Please sign in again.";
    QTest::newRow("user disabled") << 60 << 400 << QByteArray(R"({"error":{"code":400,"message":"USER_DISABLED"}})") << false
                                   << false << "USER_DISABLED";
    // This row and the next are failures that say nothing about the session itself. The user stays
    // signed in with the old token and sees no message, whereas the two rows above remove the
    // stored session and give the reason.
    QTest::newRow("service unavailable keeps the session")
        << 60 << 503 << QByteArray(R"({"error":{"code":503,"message":"UNAVAILABLE"}})") << true << true << "";
    QTest::newRow("undecodable answer keeps the session") << 60 << 200 << QByteArray("{}") << true << true << "";
}

void tst_AuthService::restore() {
    QFETCH(int, secondsLeft);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, signedIn);
    QFETCH(bool, keptStored);
    QFETCH(QString, message);
    Fixture f;
    f.storeSession(secondsLeft);
    if (status) f.server.enqueueJson(refreshPath, body, status);
    f.service->start();
    QCOMPARE(f.published.size(), 0);  // the restore runs after start() returns
    QTRY_COMPARE(f.server.requests.size(), status ? 1 : 0);
    // Signed out from the start, a failed restore has nothing to publish.
    QTRY_COMPARE(f.published.size(), signedIn ? 1 : 0);
    // For the rows that end signed out, this is the line that really waits: zero published users
    // is true from the start, so the check above passes at once. Those rows therefore need a
    // message that is not empty.
    QTRY_COMPARE(f.service->authErrorMessage.get().value_or(QString()), message);
    QCOMPARE(bool(f.service->currentUser.get()), signedIn);
    QCOMPARE(bool(f.stored()), keptStored);
    QCOMPARE(f.service->authErrorMessage.get().value_or(QString()), message);
}

// The first restore publishes the user; the second finds the same one and stays silent, so
// subscribers don't see a change where there is none.
void tst_AuthService::restoringTheSameUserDoesNotPublishAgain() {
    Fixture f;
    f.storeSession(600);
    TestSupport::await(f.service->restorePreviousSignInIfNeeded());
    TestSupport::await(f.service->restorePreviousSignInIfNeeded());
    QCOMPARE(f.published.size(), 1);
    // No network at all: a refresh that cannot connect keeps the user signed in.
    Fixture offline(true, true);
    // 60 seconds are inside the 120-second limit, so a refresh is really attempted and fails at
    // connecting.
    offline.storeSession(60);
    TestSupport::await(offline.service->restorePreviousSignInIfNeeded());
    QVERIFY(offline.service->currentUser.get());
    QVERIFY(offline.stored());
}

void tst_AuthService::tokenWithoutSessionThrowsNotSignedIn() {
    Fixture f;
    QCOMPARE(f.token(), QStringLiteral("error: You're not signed in."));
    QVERIFY(f.published.isEmpty());
    // An entry without a refresh token. It counts as no session, yet the service must not delete
    // what it can't read.
    f.store->items.insert(AuthService::storageKey, R"({"uid":"u","firebaseIDToken":"t","expiresAt":1})");
    QCOMPARE(f.token(), QStringLiteral("error: You're not signed in."));
    QVERIFY(f.store->items.contains(AuthService::storageKey));  // unreadable, left in place
}

void tst_AuthService::signOutDuringTokenReadDoesNotPublishAgain() {
    Fixture f;
    f.storeSession(600);
    // The store now answers after the call has returned, so the sign-out falls between the start
    // of the read and its result. With 600 seconds left the token would be usable, and it is the
    // sign-out alone that turns the result into an error.
    f.store->answerReadsLater = true;
    auto task = f.service->validFirebaseIDToken();
    f.service->signOut();
    const auto outcome = runToEnd(std::move(task));
    QVERIFY(outcome->error);
    QCOMPARE(describeError(outcome->error), QStringLiteral("You're not signed in."));
    QCOMPARE(f.service->currentUser.get(), std::nullopt);
    QCOMPARE(f.published, (QList<std::optional<KestavineUserSession>>{std::nullopt}));
}

void tst_AuthService::tokenRefreshesAndUsesTheNewRefreshToken() {
    Fixture f;
    // 100 seconds left is below the limit, so the first token request refreshes. It also loads the
    // session from the store, as neither start() nor a restore ran before it.
    f.storeSession(100, "rt-0");
    f.server.enqueueJson(refreshPath, refreshAnswer("fb-id-2", "rt-2", "uid-9"));
    QCOMPARE(f.token(), QStringLiteral("fb-id-2"));
    const auto stored = f.stored();
    QCOMPARE(stored->uid, QStringLiteral("uid-9"));
    QCOMPARE(stored->email, std::optional<QString>("ada@example.com"));  // a refresh keeps the profile
    QCOMPARE(f.published.size(), 1);
    QCOMPARE(QString::fromUtf8(f.server.requests[0].body), QStringLiteral("grant_type=refresh_token&refresh_token=rt-0"));
    QCOMPARE(f.server.requests[0].url.query(), QStringLiteral("key=test-key"));

    // The refreshed token lives 3600 seconds, so 100 remain after this step and the next call must
    // refresh again. Sending rt-2 then proves that the refresh token from the first answer
    // replaced rt-0.
    f.time->advance(std::chrono::seconds(3500));
    f.server.enqueueJson(refreshPath, refreshAnswer("fb-id-3", "rt-3", "uid-9"));
    QCOMPARE(f.token(), QStringLiteral("fb-id-3"));
    QCOMPARE(QString::fromUtf8(f.server.requests[1].body), QStringLiteral("grant_type=refresh_token&refresh_token=rt-2"));
    QCOMPARE(f.token(), QStringLiteral("fb-id-3"));  // fresh now: no request
    QCOMPARE(f.server.requests.size(), 2);
}

// The session goes when the service names a reason that makes the refresh token useless. It stays
// when the answer has no such reason, and a 400 status alone is not one, as the last row shows.
void tst_AuthService::tokenRefreshFailures_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("sessionKept");
    QTest::newRow("token expired") << 400 << QByteArray(R"({"error":{"code":400,"message":"TOKEN_EXPIRED"}})")
                                   << "Your Kestavine session expired. Please sign in again." << false;
    QTest::newRow("project mismatch") << 400 << QByteArray(R"({"error":{"code":400,"message":"PROJECT_NUMBER_MISMATCH"}})")
                                      << "The Firebase refresh token doesn't match this project's API key." << false;
    QTest::newRow("503") << 503 << QByteArray() << "The server returned an unexpected response." << true;
    QTest::newRow("400 without an error message") << 400 << QByteArray("Bad Request") << "Bad Request" << true;
}

void tst_AuthService::tokenRefreshFailures() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    QFETCH(bool, sessionKept);
    Fixture f;
    f.storeSession(600);
    TestSupport::await(f.service->restorePreviousSignInIfNeeded());
    // The restore saw 600 seconds and made no request. After this step 100 are left, so the next
    // token call is the one that consumes the queued answer.
    f.time->advance(std::chrono::seconds(500));
    f.server.enqueueJson(refreshPath, body, status);
    QCOMPARE(f.token(), QStringLiteral("error: ") + error);
    QCOMPARE(bool(f.stored()), sessionKept);
    QCOMPARE(bool(f.service->currentUser.get()), sessionKept);
    // An error of a token request goes to its caller and is not shown as a sign-in message, unlike
    // one met during a restore.
    QCOMPARE(f.service->authErrorMessage.get(), std::nullopt);
    if (sessionKept) {  // the next call tries again
        f.server.enqueueJson(refreshPath, refreshAnswer("fb-id-2", "rt-2"));
        QCOMPARE(f.token(), QStringLiteral("fb-id-2"));
    }
}

namespace {
// Cuts every transfer short the way Qt's transfer time-out does.
class CuttingNetwork : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& request, QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(op, request, data);
        // The zero timer puts the abort off until the event loop runs again, when the caller has
        // its reply and could connect to it. With the reply as context object, the timer is
        // dropped if the reply is destroyed first.
        QTimer::singleShot(0, reply, &QNetworkReply::abort);
        return reply;
    }
};
} // namespace

void tst_AuthService::transferCutShortIsATimeOut() {
    // Declared before the Fixture, so that it outlives the service that keeps a plain pointer to
    // it.
    CuttingNetwork network;
    Fixture f(true, false, &network);
    f.storeSession(60);
    QCOMPARE(f.token(), QStringLiteral("error: The request timed out."));
    QVERIFY(f.stored());
}

void tst_AuthService::concurrentCallersShareOneRefresh() {
    Fixture f;
    f.storeSession(30);
    f.server.enqueue(refreshPath, {200, refreshAnswer("fb-id-2", "rt-2"), "application/json", true});
    QString first, second;
    // The lambdas have names because their coroutines reach the captured variables through the
    // lambda object. Called as temporaries, they would leave the suspended tasks with a dangling
    // object.
    auto a = [&]() -> QCoro::Task<> { first = co_await f.service->validFirebaseIDToken(); };
    auto b = [&]() -> QCoro::Task<> { second = co_await f.service->validFirebaseIDToken(); };
    auto ta = a();
    // A caller that gives up (its task dropped, as a cancelled library refresh does) neither
    // stops nor fails the refresh the others wait for.
    { auto abandoned = f.service->validFirebaseIDToken(); }
    auto tb = b();
    QTRY_COMPARE(f.server.requests.size(), 1);
    // Gives a second request time to show up; without the wait, the count of one could merely be
    // early.
    QTest::qWait(50);
    QCOMPARE(f.server.requests.size(), 1);
    f.server.release();
    TestSupport::await(std::move(ta));
    TestSupport::await(std::move(tb));
    QCOMPARE(first, QStringLiteral("fb-id-2"));
    QCOMPARE(second, QStringLiteral("fb-id-2"));
    QCOMPARE(f.stored()->refreshToken, QStringLiteral("rt-2"));
    // The refresh is shared up to the end: two callers get the token, but the new session is
    // written once.
    QCOMPARE(f.store->writes, 1);
}

void tst_AuthService::refreshFinishingAfterSignOutIsDropped() {
    Fixture f;
    f.storeSession(30);
    f.server.enqueue(refreshPath, {200, refreshAnswer("fb-id-2", "rt-2"), "application/json", true});
    auto call = f.service->validFirebaseIDToken();
    QTRY_COMPARE(f.server.requests.size(), 1);
    f.service->signOut();
    f.server.release();
    // The held answer is a valid refresh, yet the caller must get notSignedIn. Had the service
    // written the answer back, the stored session would reappear after the sign-out, which the
    // checks below rule out.
    try {
        TestSupport::await(std::move(call));
        QFAIL("a refresh that ended after sign-out returned a token");
    } catch (const AuthError& e) {
        QCOMPARE(e.kind(), AuthError::Kind::notSignedIn);
    }
    QVERIFY(!f.stored());
    QCOMPARE(f.service->currentUser.get(), std::nullopt);
}

void tst_AuthService::olderSessionMovesOutOfTheDefaultsStore() {
    Fixture f;
    // Used to build a valid session; the copy it leaves in the secure store is removed on the next
    // line, so the entry in the defaults is the only one.
    StoredAuthSession s = f.storeSession(600);
    f.store->items.clear();
    f.defaults.set(AuthService::storageKey, s.toJsonBytes());
    // With the secure store refusing writes, the token must still be delivered and the old entry
    // must stay, or the session would be lost. The entry is removed from the defaults only after
    // the secure write has succeeded.
    f.store->writeError = QStringLiteral("locked");
    QCOMPARE(f.token(), QStringLiteral("fb-id-0"));
    QVERIFY(f.defaults.contains(AuthService::storageKey));  // not moved: the secure write failed

    f.store->writeError.reset();
    QCOMPARE(f.token(), QStringLiteral("fb-id-0"));
    QVERIFY(!f.defaults.contains(AuthService::storageKey));
    QVERIFY(f.stored());
    QCOMPARE(f.token(), QStringLiteral("fb-id-0"));  // now from the secure store

    // Unreadable data in the old place counts as no session and is kept there too. It takes an
    // explicit removeStoredSession() to clear it, and that call covers the defaults as well as the
    // secure store.
    f.defaults.set(AuthService::storageKey, QByteArray("garbage"));
    f.store->items.clear();
    QCOMPARE(f.token(), QStringLiteral("error: You're not signed in."));
    QVERIFY(f.defaults.contains(AuthService::storageKey));
    TestSupport::await(f.service->removeStoredSession());
    QVERIFY(!f.defaults.contains(AuthService::storageKey));
    TestSupport::await(f.service->removeStoredSession());  // nothing stored: nothing happens
}

// Fixture owns a QWindow, which needs a GUI application object, so the guiless variant of this
// macro would not do.
QTEST_MAIN(tst_AuthService)
#include "tst_AuthService.moc"
