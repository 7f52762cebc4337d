/*
 * Builds the sign-in errors that carry data and turns an error of any kind into the sentence shown
 * to the user. The factories share one text slot, so what m_text holds (callback text, server
 * description or keyring error) depends on the kind. Kinds without data come straight from the
 * constructor. An apiError takes a second step when described: its code picks a friendlier
 * sentence, and an unknown code shows the description.
 */
#include "Services/Account/AuthError.h"

AuthError AuthError::oauthCallbackError(QString text) {
    AuthError e(Kind::oauthCallbackError);
    e.m_text = std::move(text);
    return e;
}

// The last two arguments feed isDefinitiveRejection() alone. Their defaults, 0 and false, make an
// error built without them count as a passing fault.
AuthError AuthError::apiError(QString code, QString description, int httpStatus, bool fromErrorEnvelope) {
    AuthError e(Kind::apiError);
    e.m_code = std::move(code);
    e.m_text = std::move(description);
    e.m_httpStatus = httpStatus;
    e.m_fromEnvelope = fromErrorEnvelope;
    return e;
}

AuthError AuthError::keyringWriteFailed(QString storeError) {
    AuthError e(Kind::keyringWriteFailed);
    e.m_text = std::move(storeError);
    return e;
}

// All three tests are needed. A 400 whose body was no error envelope, such as a proxy's HTML page,
// may say nothing about the session, and a 503 with an envelope may pass on a retry.
bool AuthError::isDefinitiveRejection() const {
    return m_kind == Kind::apiError && m_httpStatus == 400 && m_fromEnvelope;
}

namespace {
// Codes are compared whole and case-sensitively. "TOKEN_EXPIRED" becomes the session-expired
// sentence, while an unlisted "USER_DISABLED" falls through to its description.
QString apiErrorMessage(const QString& code, const QString& description) {
    if (code == QLatin1String("INVALID_IDP_RESPONSE"))
        return QStringLiteral("Google sign-in returned an expired or invalid credential. Please try again.");
    if (code == QLatin1String("OPERATION_NOT_ALLOWED"))
        return QStringLiteral("Google sign-in isn't enabled for this Firebase project.");
    if (code == QLatin1String("INVALID_REQUEST_URI"))
        return QStringLiteral("Firebase rejected the OAuth request URI. Please rebuild Kestavine and try Google sign-in again.");
    if (code == QLatin1String("PROJECT_NUMBER_MISMATCH"))
        return QStringLiteral("The Firebase refresh token doesn't match this project's API key.");
    if (code == QLatin1String("TOKEN_EXPIRED") || code == QLatin1String("INVALID_REFRESH_TOKEN") ||
        code == QLatin1String("INVALID_ID_TOKEN"))
        return QStringLiteral("Your Kestavine session expired. Please sign in again.");
    return description;
}
} // namespace

QString AuthError::errorDescription() const {
    switch (m_kind) {
    case Kind::oauthCallbackError: return m_text;
    case Kind::apiError: return apiErrorMessage(m_code, m_text);
    case Kind::invalidAuthorizationURL: return QStringLiteral("Kestavine couldn't build the Google sign-in URL.");
    case Kind::invalidTokenExchangeURL: return QStringLiteral("Kestavine couldn't reach Google's token exchange endpoint.");
    case Kind::invalidFirebaseExchangeURL: return QStringLiteral("Kestavine couldn't reach Firebase sign-in.");
    case Kind::invalidRefreshURL: return QStringLiteral("Kestavine couldn't refresh the Firebase session.");
    case Kind::invalidCallbackURL: return QStringLiteral("Google sign-in returned an invalid callback URL.");
    case Kind::missingCallbackURL: return QStringLiteral("Google sign-in completed without returning a callback URL.");
    case Kind::missingAuthorizationCode: return QStringLiteral("Google sign-in didn't return an authorization code.");
    case Kind::stateMismatch:
        return QStringLiteral("Kestavine rejected the Google sign-in callback because the request state didn't match.");
    case Kind::failedToStartWebAuthenticationSession: return QStringLiteral("Kestavine couldn't start the Google sign-in window.");
    case Kind::sessionUnavailable: return QStringLiteral("Kestavine lost the Google sign-in session before it completed.");
    case Kind::invalidServerResponse: return QStringLiteral("Kestavine received an invalid server response during sign-in.");
    case Kind::unexpectedResponse: return QStringLiteral("Kestavine couldn't decode the sign-in response.");
    case Kind::notSignedIn: return QStringLiteral("You're not signed in.");
    case Kind::keyringWriteFailed:
        return QStringLiteral("Kestavine couldn't save your sign-in in the system keyring: ") + m_text;
    }
    // Reached only if m_kind holds a value with no case above. The switch has no default, which
    // lets a compiler warn when a new kind is added without its text.
    return {};
}
