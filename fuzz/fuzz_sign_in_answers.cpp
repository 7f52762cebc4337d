// Arbitrary bytes as an answer of the sign-in services (Google's token endpoint, the identity
// service's sign-in, the secure-token refresh): an error answer gives an AuthError with a
// message, a success answer decodes whole or not at all, its lifetime text reads as a finite
// number of seconds, and the session made from it is one the secure store reads back at the
// next start.
#include "FuzzSupport.h"

#include "Services/Account/AuthService.h"
#include "Services/Account/FirebaseRefreshResponse.h"
#include "Services/Account/FirebaseSignInWithIdpResponse.h"
#include "Services/Account/GoogleTokenResponse.h"

#include <QJsonDocument>

#include <cmath>

using FuzzSupport::require;

namespace {
void requireStorable(const StoredAuthSession& session) {
    const auto again = StoredAuthSession::fromJsonBytes(session.toJsonBytes());
    require(again && again->uid == session.uid && again->email == session.email &&
            again->photoURLString == session.photoURLString && again->refreshToken == session.refreshToken);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body = FuzzSupport::bytes(data, size);
    for (const int status : {400, 503}) {
        const AuthError error = AuthService::decodeErrorResponse(body, status);
        require(error.kind() == AuthError::Kind::apiError);
        (void)AuthService::formatAuthError(std::make_exception_ptr(error));
    }

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) return 0;
    const QJsonObject object = document.object();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (const auto google = GoogleTokenResponse::fromJson(object)) require(!google->idToken.isNull());
    if (const auto answer = FirebaseSignInWithIdpResponse::fromJson(object)) {
        require(std::isfinite(AuthService::lifetimeSeconds(answer->expiresIn)));
        requireStorable(StoredAuthSession{answer->localID, answer->email, answer->displayName, answer->photoURL,
                                          answer->idToken, answer->refreshToken, now});
    }
    if (const auto answer = FirebaseRefreshResponse::fromJson(object)) {
        require(std::isfinite(AuthService::lifetimeSeconds(answer->expiresIn)));
        requireStorable(StoredAuthSession{answer->userID, std::nullopt, std::nullopt, std::nullopt, answer->idToken,
                                          answer->refreshToken, now});
    }
    return 0;
}
