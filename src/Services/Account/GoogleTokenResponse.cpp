/*
 * Decodes a token answer: both tokens are required, while the lifetime may be missing or null and
 * then stays unset.
 */
#include "Services/Account/GoogleTokenResponse.h"

#include "Services/Account/AuthJsonFields.h"

#include <cmath>

std::optional<GoogleTokenResponse> GoogleTokenResponse::fromJson(const QJsonObject& object) {
    GoogleTokenResponse r;
    if (!AuthJsonFields::requiredString(object, QStringLiteral("access_token"), r.accessToken)) return std::nullopt;
    if (!AuthJsonFields::requiredString(object, QStringLiteral("id_token"), r.idToken)) return std::nullopt;
    const QJsonValue expires = object.value(QStringLiteral("expires_in"));
    if (!expires.isUndefined() && !expires.isNull()) {
        const double seconds = expires.toDouble(std::nan(""));
        // Only whole numbers pass: 3600 does, 3599.5 does not, as it truncates to 3599. The bound
        // lies below 2^53, where doubles still hold each integer exactly, and keeps the cast to
        // qint64 in range.
        if (!expires.isDouble() || !std::isfinite(seconds) || std::trunc(seconds) != seconds || std::fabs(seconds) > 9.0e15)
            return std::nullopt;
        r.expiresIn = static_cast<qint64>(seconds);
    }
    return r;
}
