#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The secure-token endpoint's answer to a refresh; other members are ignored.
struct FirebaseRefreshResponse {
    QString expiresIn;     // "expires_in", seconds written as text
    QString refreshToken;  // "refresh_token"
    QString idToken;       // "id_token"
    QString userID;        // "user_id"

    static std::optional<FirebaseRefreshResponse> fromJson(const QJsonObject& object);
};
