#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The identity service's answer to a sign-in with an identity provider; other members are ignored.
struct FirebaseSignInWithIdpResponse {
    QString idToken;
    QString refreshToken;
    QString expiresIn;  // seconds, written as text
    QString localID;    // "localId"
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> photoURL;  // "photoUrl"

    static std::optional<FirebaseSignInWithIdpResponse> fromJson(const QJsonObject& object);
};
