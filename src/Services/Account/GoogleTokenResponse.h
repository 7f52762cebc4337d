#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The answer of Google's token endpoint; other members are ignored.
struct GoogleTokenResponse {
    QString accessToken;           // "access_token"
    std::optional<qint64> expiresIn; // "expires_in"
    QString idToken;               // "id_token"

    // Absent when "access_token" or "id_token" is missing or a member has the wrong type.
    static std::optional<GoogleTokenResponse> fromJson(const QJsonObject& object);
};
