/*
 * Reads a refresh answer all or nothing: the four checks run in order, and the first that fails
 * ends the chain with nullopt, so a half-filled `r` is never returned.
 */
#include "Services/Account/FirebaseRefreshResponse.h"

#include "Services/Account/AuthJsonFields.h"

std::optional<FirebaseRefreshResponse> FirebaseRefreshResponse::fromJson(const QJsonObject& o) {
    using namespace AuthJsonFields;
    FirebaseRefreshResponse r;
    if (!requiredString(o, QStringLiteral("expires_in"), r.expiresIn) ||
        !requiredString(o, QStringLiteral("refresh_token"), r.refreshToken) ||
        !requiredString(o, QStringLiteral("id_token"), r.idToken) ||
        !requiredString(o, QStringLiteral("user_id"), r.userID))
        return std::nullopt;
    return r;
}
