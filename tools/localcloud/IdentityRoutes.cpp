/*
 * Turns a Google ID token into a local account with its own ID and refresh tokens, and later turns
 * a refresh token into new ID tokens. Both handlers work on one shared in-memory state: sign-in
 * files the account under its Google subject and the refresh token under the same subject, and
 * refresh follows that link back. Seeded accounts enter the state at registration, so the seed has
 * to be loaded before the routes are registered.
 */
#include "LocalCloud.h"

#include <QDateTime>
#include <QJsonArray>
#include <QHash>
#include <QJsonDocument>
#include <QUrlQuery>

// The identity service's sign-in with Google and its token refresh, at the paths the
// Authentication emulator serves them under.
namespace {
// An empty localID marks an entry that was just created and has no user id yet.
struct Account {
    QString localID;
    QString email;
    QString displayName;
    QString photoURL;
};

// A refresh token leads to a subject, and the subject to the account. Each subject stored in the
// second table also has an entry in the first, so a token that is found leads to an account.
struct IdentityState {
    QHash<QString, Account> accountsBySubject;
    QHash<QString, QString> subjectByRefreshToken;
};

// Both "sub" and "user_id" carry the local id, not the Google subject. The token is valid for 3600
// seconds from the moment of the call.
QString firebaseIDToken(const Account& account) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return LocalCloud::unsignedJwt(QJsonObject{
        {QStringLiteral("iss"), QStringLiteral("https://securetoken.google.com/demo-test")},
        {QStringLiteral("aud"), QStringLiteral("demo-test")},
        {QStringLiteral("sub"), account.localID},
        {QStringLiteral("user_id"), account.localID},
        {QStringLiteral("email"), account.email},
        {QStringLiteral("iat"), now},
        {QStringLiteral("exp"), now + 3600},
        {QStringLiteral("firebase"), QJsonObject{{QStringLiteral("sign_in_provider"), QStringLiteral("google.com")}}},
    });
}

// The key may have any value, as long as it is not empty.
bool hasKey(const QHttpServerRequest& req) { return !QUrlQuery(req.url()).queryItemValue(QStringLiteral("key")).isEmpty(); }
} // namespace

// Adds to the accounts already in the cloud instead of replacing them. On failure the list is
// unchanged and the reason is in `error`, written by SeedFile::read.
bool loadAccountSeed(const QString& path, LocalCloud& cloud, QString* error) {
    const auto seed = SeedFile::read(path, error);
    if (!seed) return false;
    cloud.seedAccounts.append(SeedFile::accounts(*seed));
    return true;
}

void registerIdentityRoutes(LocalCloud& cloud) {
    auto state = std::make_shared<IdentityState>();
    // Seeded accounts are known before anyone signs in; their Google subject is made up.
    for (const LocalCloud::SeedAccount& seeded : std::as_const(cloud.seedAccounts)) {
        // The prefix keeps these entries apart from the "google-" subjects the token endpoint
        // issues. A seeded user who signs in with Google therefore gets a second entry, tied to
        // the first by the same localID.
        const QString subject = QStringLiteral("seed-") + seeded.localID;
        state->accountsBySubject.insert(subject, Account{seeded.localID, seeded.email, QString(), QString()});
        // Without a seeded refresh token the account can be reached only by signing in with its
        // e-mail address.
        if (!seeded.refreshToken.isEmpty()) state->subjectByRefreshToken.insert(seeded.refreshToken, subject);
    }
    // The sign-in handler keeps its own copy, so accounts added to the cloud after registration
    // are not matched.
    const QList<LocalCloud::SeedAccount> seeds = cloud.seedAccounts;

    cloud.route(QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp"), QHttpServerRequest::Method::Post,
                [state, seeds](const QHttpServerRequest& req) {
                    if (!hasKey(req)) return LocalCloud::identityError(QStringLiteral("API key not valid. Please pass a valid API key."));
                    const QJsonObject body = QJsonDocument::fromJson(req.body()).object();
                    // The JSON field "postBody" holds a form-encoded string of its own, such as
                    // "id_token=...&providerId=google.com", so it is parsed a second time.
                    const QUrlQuery postBody(body.value(QStringLiteral("postBody")).toString());
                    if (postBody.queryItemValue(QStringLiteral("providerId"), QUrl::FullyDecoded) != QLatin1String("google.com"))
                        return LocalCloud::identityError(QStringLiteral("INVALID_PROVIDER_ID : Provider Id is not supported."));
                    const auto claims =
                        LocalCloud::jwtClaims(postBody.queryItemValue(QStringLiteral("id_token"), QUrl::FullyDecoded));
                    // A token that cannot be read and one without a subject both leave this empty
                    // and get the same error, so `claims` holds a value from here on.
                    const QString subject = claims ? claims->value(QStringLiteral("sub")).toString() : QString();
                    if (subject.isEmpty())
                        return LocalCloud::identityError(QStringLiteral("INVALID_IDP_RESPONSE : Unable to parse Google id_token"));

                    // operator[] creates an empty account on the first sign-in and finds the
                    // existing one later. The reference stays valid only while nothing else is
                    // inserted into accountsBySubject.
                    Account& account = state->accountsBySubject[subject];
                    const QString email = claims->value(QStringLiteral("email")).toString();
                    // A new account takes over the id of the first seed with exactly this e-mail,
                    // which makes the seeded documents its own. Once localID is set, further seeds
                    // and later sign-ins leave it alone.
                    for (const LocalCloud::SeedAccount& seeded : seeds)
                        if (account.localID.isEmpty() && seeded.email == email) account.localID = seeded.localID;
                    // An address no seed names gets a random id, which the stored account keeps
                    // for later sign-ins.
                    if (account.localID.isEmpty()) account.localID = LocalCloud::randomToken(28);
                    // The profile is overwritten at each sign-in, so it follows the latest token.
                    account.email = email;
                    account.displayName = claims->value(QStringLiteral("name")).toString();
                    account.photoURL = claims->value(QStringLiteral("picture")).toString();
                    const QString refreshToken = LocalCloud::randomToken(64);
                    // Tokens from earlier sign-ins stay in the table and keep working beside the
                    // new one.
                    state->subjectByRefreshToken.insert(refreshToken, subject);
                    return LocalCloud::json(QJsonObject{
                        {QStringLiteral("kind"), QStringLiteral("identitytoolkit#VerifyAssertionResponse")},
                        {QStringLiteral("providerId"), QStringLiteral("google.com")},
                        {QStringLiteral("federatedId"), QStringLiteral("https://accounts.google.com/") + subject},
                        {QStringLiteral("localId"), account.localID},
                        {QStringLiteral("email"), account.email},
                        {QStringLiteral("emailVerified"), true},
                        {QStringLiteral("displayName"), account.displayName},
                        {QStringLiteral("photoUrl"), account.photoURL},
                        {QStringLiteral("idToken"), firebaseIDToken(account)},
                        {QStringLiteral("refreshToken"), refreshToken},
                        {QStringLiteral("expiresIn"), QStringLiteral("3600")},
                    });
                });

    cloud.route(QStringLiteral("/securetoken.googleapis.com/v1/token"), QHttpServerRequest::Method::Post,
                [state](const QHttpServerRequest& req) {
                    if (!hasKey(req)) return LocalCloud::identityError(QStringLiteral("API key not valid. Please pass a valid API key."));
                    const QUrlQuery form(QString::fromUtf8(req.body()));
                    if (form.queryItemValue(QStringLiteral("grant_type")) != QLatin1String("refresh_token"))
                        return LocalCloud::identityError(QStringLiteral("INVALID_GRANT_TYPE"));
                    const QString refreshToken = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
                    // An unknown token gives an empty subject, which is how the next line
                    // recognises it.
                    const QString subject = state->subjectByRefreshToken.value(refreshToken);
                    if (subject.isEmpty()) return LocalCloud::identityError(QStringLiteral("INVALID_REFRESH_TOKEN"));
                    const Account account = state->accountsBySubject.value(subject);
                    // The refresh token goes back unchanged and stays usable. The access token and
                    // the ID token are both Firebase ID tokens for the same account.
                    return LocalCloud::json(QJsonObject{
                        {QStringLiteral("access_token"), firebaseIDToken(account)},
                        {QStringLiteral("expires_in"), QStringLiteral("3600")},
                        {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                        {QStringLiteral("refresh_token"), refreshToken},
                        {QStringLiteral("id_token"), firebaseIDToken(account)},
                        {QStringLiteral("user_id"), account.localID},
                        {QStringLiteral("project_id"), QStringLiteral("demo-test")},
                    });
                });
}
