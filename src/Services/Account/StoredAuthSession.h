#pragma once

#include "Models/KestavineUserSession.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The signed-in session as it is kept in the secure store between launches. It holds the
// tokens, so it is never written anywhere else.
struct StoredAuthSession {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QString> photoURLString;
    QString firebaseIDToken;
    QString refreshToken;
    QDateTime expiresAt;

    // Optional fields that are absent are left out; expiresAt is seconds since 2001 with fractions.
    QJsonObject toJson() const;
    QByteArray toJsonBytes() const;
    // Absent when a required member is missing or a member has the wrong type.
    static std::optional<StoredAuthSession> fromJson(const QJsonObject& object);
    static std::optional<StoredAuthSession> fromJsonBytes(const QByteArray& bytes);

    // The user as the rest of the system sees it.
    KestavineUserSession user() const;

    friend bool operator==(const StoredAuthSession&, const StoredAuthSession&) = default;
};
