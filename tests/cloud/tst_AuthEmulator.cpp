// The Firebase session against the real Authentication emulator: sign-in with an unsigned
// Google ID token, restore, refresh, and which refresh failures end the session.
#include "Services/Account/AuthService.h"
#include "Services/Local/UserDefaults.h"
#include "support/AuthTestSupport.h"
#include "support/AwaitTask.h"
#include "support/EmulatorSession.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QTest>
#include <QWindow>

using Session = EmulatorSession;

// Where a test builds several sessions over one store, they act as successive launches of the app
// that find the same saved session.
class tst_AuthEmulator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void signInRestoreAndRefresh();
    void definitiveRejectionsEndTheSession_data();
    void definitiveRejectionsEndTheSession();
    void passingFailuresKeepTheSession();
};

// Qt Test calls this before each test function and each data row, so accounts made by one do not
// reach the next.
void tst_AuthEmulator::init() {
    KESTAVINE_REQUIRE_EMULATOR("auth");
    AuthTestSupport::resetAuthEmulator();
}

void tst_AuthEmulator::signInRestoreAndRefresh() {
    Session first;
    first.signIn(QStringLiteral("google-sub-1"), QStringLiteral("grace@example.com"));
    QCOMPARE(first.service->authErrorMessage.get(), std::nullopt);
    const auto user = first.service->currentUser.get();
    QVERIFY(user);
    QCOMPARE(user->email, std::optional<QString>("grace@example.com"));
    QCOMPARE(user->displayName, std::optional<QString>("Grace Hopper"));
    const StoredAuthSession signedIn = first.stored();
    QVERIFY(!signedIn.refreshToken.isEmpty());

    // A later launch with a session close to its end: restored through a refresh.
    Session next(first.store);
    // Brings the stored session near its end before the restore, so that restoring has to refresh
    // it rather than just load it.
    next.makeDue();
    TestSupport::await(next.service->restorePreviousSignInIfNeeded());
    QCOMPARE(next.service->currentUser.get(), user);
    const StoredAuthSession restored = next.stored();
    QCOMPARE(restored.uid, signedIn.uid);
    // Firebase ID tokens last an hour, so more than 3000 seconds left shows a new token, with 600
    // seconds of slack for a slow run.
    QVERIFY(restored.expiresAt > QDateTime::currentDateTimeUtc().addSecs(3000));
    QCOMPARE(restored.email, signedIn.email);

    // The second refresh is started by asking for a token, not by a restore. The token handed out
    // must equal the stored one, which shows that the refreshed session was saved.
    next.makeDue();
    const QString token = next.token();
    QVERIFY2(!token.startsWith("error"), qPrintable(token));
    QCOMPARE(token, next.stored().firebaseIDToken);
    QVERIFY(next.stored().expiresAt > QDateTime::currentDateTimeUtc().addSecs(3000));
}

// The first row expects a message worded for the user, the second the server's code passed through
// unchanged.
void tst_AuthEmulator::definitiveRejectionsEndTheSession_data() {
    QTest::addColumn<bool>("disableUser");
    QTest::addColumn<QString>("message");
    QTest::newRow("invalid refresh token") << false << "Your Kestavine session expired. Please sign in again.";
    QTest::newRow("disabled user") << true << "USER_DISABLED";
}

void tst_AuthEmulator::definitiveRejectionsEndTheSession() {
    QFETCH(bool, disableUser);
    QFETCH(QString, message);
    Session s;
    s.signIn(QStringLiteral("google-sub-2"), QStringLiteral("ada@example.com"));
    QVERIFY(s.service->currentUser.get());
    auto stored = s.stored();
    if (disableUser) QVERIFY(AuthTestSupport::disableEmulatorUser(stored.uid));
    else stored.refreshToken = QStringLiteral("not-a-refresh-token");
    // Thirty seconds left is close enough to the end that token() refreshes instead of returning
    // the stored token, which is what brings out the rejection.
    stored.expiresAt = QDateTime::currentDateTimeUtc().addSecs(30);
    s.setStored(stored);
    QCOMPARE(s.token(), QStringLiteral("error: ") + message);
    // The end of the session must show in both places: the stored entry is gone, so a later launch
    // cannot restore it, and the current user is cleared.
    QVERIFY(!s.store->items.contains(AuthService::storageKey));
    QCOMPARE(s.service->currentUser.get(), std::nullopt);
}

void tst_AuthEmulator::passingFailuresKeepTheSession() {
    Session s;
    s.signIn(QStringLiteral("google-sub-3"), QStringLiteral("lin@example.com"));
    s.makeDue();

    // No route to the secure-token service, then a 503 from it: the session stays, and once the
    // service answers again the same stored session refreshes.
    Session offline(s.store, QUrl(QStringLiteral("http://127.0.0.1:1/securetoken.googleapis.com")));
    TestSupport::await(offline.service->restorePreviousSignInIfNeeded());
    // The user stays signed in although the refresh failed, while asking for a token reports the
    // error.
    QVERIFY(offline.service->currentUser.get());
    QVERIFY(offline.token().startsWith("error: "));
    // Checked through the first session's store, which the offline session was given, so a removal
    // there would show here.
    QVERIFY(s.store->items.contains(AuthService::storageKey));

    PathStubHTTPServer unavailable;
    unavailable.enqueueJson("/v1/token", R"({"error":{"code":503,"message":"UNAVAILABLE"}})", 503);
    // This session asks for a token without restoring first, so the refresh has to start from the
    // stored session alone.
    Session busy(s.store, unavailable.baseURL());
    QCOMPARE(busy.token(), QStringLiteral("error: UNAVAILABLE"));
    QVERIFY(s.store->items.contains(AuthService::storageKey));

    // Uses the default service address again; success proves that the two failures left the stored
    // refresh token usable.
    Session back(s.store);
    QVERIFY(!back.token().startsWith("error"));
}

QTEST_MAIN(tst_AuthEmulator)
#include "tst_AuthEmulator.moc"
