/*
 * Plays both halves of an authorization code exchange. The authorization handler checks the
 * request, stores the PKCE challenge, redirect address and e-mail under a new code, and sends the
 * code back in a redirect. The token handler takes that entry out again, checks the caller against
 * it, and issues an ID token for the stored e-mail. The two share one in-memory table, so a code
 * works only in the process that issued it and only after the authorization step.
 */
#include "LocalCloud.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QUrlQuery>

// Google's OAuth 2.0 authorization page and token endpoint, for the PKCE flow of a desktop
// client: no consent screen, the page redirects at once with a code for a fixed test user
// (or the address given as login_hint).
namespace {
// What the token request must match, plus the e-mail its claims are built from. A stored entry has
// a non-empty challenge, so an empty one means that no such code was found.
struct PendingCode {
    QString challenge;
    QString redirectURI;
    QString email;
};

// Turns the client id into the URL scheme its redirect must use:
// "kestavine-local.apps.googleusercontent.com" gives "com.googleusercontent.apps.kestavine-local".
QString reversedClientID(const QString& clientID) {
    QStringList parts = clientID.split(QLatin1Char('.'));
    std::reverse(parts.begin(), parts.end());
    return parts.join(QLatin1Char('.'));
}

QString value(const QUrlQuery& query, const QString& name) { return query.queryItemValue(name, QUrl::FullyDecoded); }

QHttpServerResponse pageError(const QString& error) {
    return QHttpServerResponse(QByteArrayLiteral("text/plain"), ("Error 400: " + error).toUtf8(),
                               QHttpServerResponse::StatusCode::BadRequest);
}

QHttpServerResponse tokenError(const QString& error, const QString& description,
                               QHttpServerResponse::StatusCode status = QHttpServerResponse::StatusCode::BadRequest) {
    return LocalCloud::json(QJsonObject{{QStringLiteral("error"), error}, {QStringLiteral("error_description"), description}},
                            status);
}
} // namespace

void registerGoogleRoutes(LocalCloud& cloud) {
    // Both handlers hold a share of the table, which keeps it alive after this function returns
    // and lets one see the codes the other inserted.
    auto codes = std::make_shared<QHash<QString, PendingCode>>();
    LocalCloud* server = &cloud;

    cloud.route(QStringLiteral("/o/oauth2/v2/auth"), QHttpServerRequest::Method::Get, [server, codes](const QHttpServerRequest& req) {
        const QUrlQuery query(req.url());
        const QString clientID = value(query, QStringLiteral("client_id"));
        const QString redirectURI = value(query, QStringLiteral("redirect_uri"));
        if (clientID != server->googleClientID) return pageError(QStringLiteral("invalid_client"));
        // The match is exact, so with the default client id only
        // "com.googleusercontent.apps.kestavine-local:/oauthredirect" passes.
        if (redirectURI != reversedClientID(clientID) + QStringLiteral(":/oauthredirect"))
            return pageError(QStringLiteral("redirect_uri_mismatch"));
        if (value(query, QStringLiteral("response_type")) != QLatin1String("code"))
            return pageError(QStringLiteral("unsupported_response_type"));
        // A SHA-256 digest is 32 bytes, which base64url without padding writes as 43 characters;
        // any other length cannot be an S256 challenge. The check also keeps empty challenges out
        // of the table, which the token handler relies on.
        static const QRegularExpression s256(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
        const QString challenge = value(query, QStringLiteral("code_challenge"));
        if (value(query, QStringLiteral("code_challenge_method")) != QLatin1String("S256") || !s256.match(challenge).hasMatch())
            return pageError(QStringLiteral("invalid_request"));

        const QString code = QStringLiteral("4/0A") + LocalCloud::randomToken(40);
        QString email = value(query, QStringLiteral("login_hint"));
        if (email.isEmpty()) email = QStringLiteral("ada@example.com");
        codes->insert(code, PendingCode{challenge, redirectURI, email});
        QString location = redirectURI + QLatin1Char('?');
        // The state goes back only if the client sent one. It was decoded when read, so it is
        // encoded again to keep characters such as "&" from splitting the query.
        if (query.hasQueryItem(QStringLiteral("state")))
            location += QStringLiteral("state=") + QUrl::toPercentEncoding(value(query, QStringLiteral("state"))) + QLatin1Char('&');
        location += QStringLiteral("code=") + QUrl::toPercentEncoding(code) + QStringLiteral("&scope=email%20profile%20openid");
        return LocalCloud::redirect(location);
    });

    cloud.route(QStringLiteral("/token"), QHttpServerRequest::Method::Post, [server, codes](const QHttpServerRequest& req) {
        const QUrlQuery form(QString::fromUtf8(req.body()));
        // This check and the client check come before the code is taken, so a request that fails
        // either leaves the code usable.
        if (value(form, QStringLiteral("grant_type")) != QLatin1String("authorization_code"))
            return tokenError(QStringLiteral("unsupported_grant_type"), QStringLiteral("Invalid grant_type: ") +
                                                                            value(form, QStringLiteral("grant_type")));
        if (value(form, QStringLiteral("client_id")) != server->googleClientID)
            return tokenError(QStringLiteral("invalid_client"), QStringLiteral("The OAuth client was not found."),
                              QHttpServerResponse::StatusCode::Unauthorized);
        // A code is good for one exchange, whatever its outcome.
        const auto pending = codes->take(value(form, QStringLiteral("code")));
        // For an unknown or already used code, take() returns a default entry, whose challenge is
        // empty.
        if (pending.challenge.isEmpty()) return tokenError(QStringLiteral("invalid_grant"), QStringLiteral("Malformed auth code."));
        if (value(form, QStringLiteral("redirect_uri")) != pending.redirectURI)
            return tokenError(QStringLiteral("redirect_uri_mismatch"), QStringLiteral("Bad Request"));
        // Repeats the client's own derivation: SHA-256 of the verifier, then base64url without
        // padding. The encoding options must stay as they are, since one trailing "=" would make
        // every comparison with the stored challenge fail.
        const QByteArray digest =
            QCryptographicHash::hash(value(form, QStringLiteral("code_verifier")).toUtf8(), QCryptographicHash::Sha256);
        if (QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) != pending.challenge)
            return tokenError(QStringLiteral("invalid_grant"), QStringLiteral("Bad Request"));

        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QString local = pending.email.section(QLatin1Char('@'), 0, 0);
        QString name = local.left(1).toUpper() + local.mid(1);
        if (pending.email == QLatin1String("ada@example.com")) name = QStringLiteral("Ada Lovelace");
        // The subject is the first 20 of the 40 hex digits of the e-mail's SHA-1, so an address
        // keeps the same subject across sign-ins and restarts. The identity routes use it as the
        // key of their accounts, so changing the formula changes which account a sign-in finds.
        const QJsonObject claims{
            {QStringLiteral("iss"), QStringLiteral("https://accounts.google.com")},
            {QStringLiteral("aud"), server->googleClientID},
            {QStringLiteral("azp"), server->googleClientID},
            {QStringLiteral("sub"), QStringLiteral("google-") + QString::fromLatin1(QCryptographicHash::hash(
                                                                     pending.email.toUtf8(), QCryptographicHash::Sha1).toHex().left(20))},
            {QStringLiteral("email"), pending.email},
            {QStringLiteral("email_verified"), true},
            {QStringLiteral("name"), name},
            {QStringLiteral("picture"), QStringLiteral("https://example.com/photos/") + local + QStringLiteral(".png")},
            {QStringLiteral("iat"), now},
            {QStringLiteral("exp"), now + 3600},
        };
        // The ID token carries the user's data to the identity sign-in. The access token is random
        // text that is not recorded here.
        return LocalCloud::json(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("ya29.") + LocalCloud::randomToken(40)},
                                            {QStringLiteral("expires_in"), 3599},
                                            {QStringLiteral("scope"), QStringLiteral("openid email profile")},
                                            {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                            {QStringLiteral("id_token"), LocalCloud::unsignedJwt(claims)}});
    });
}
