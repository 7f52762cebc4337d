/*
 * Converts a session to and from the JSON record that is stored, and derives the user shown to the
 * rest of the app. Writing goes through toJson, reading through fromJson, and the byte versions
 * wrap these two. The key names in both directions must stay equal, or records already written no
 * longer load.
 */
#include "Services/Account/StoredAuthSession.h"

#include "Services/Account/AuthJsonFields.h"
#include "Utilities/ReferenceDate.h"

#include <QJsonDocument>

QJsonObject StoredAuthSession::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("uid"), uid);
    // Absent profile values leave their key out instead of writing null.
    if (email) o.insert(QStringLiteral("email"), *email);
    if (displayName) o.insert(QStringLiteral("displayName"), *displayName);
    if (photoURLString) o.insert(QStringLiteral("photoURLString"), *photoURLString);
    o.insert(QStringLiteral("firebaseIDToken"), firebaseIDToken);
    o.insert(QStringLiteral("refreshToken"), refreshToken);
    o.insert(QStringLiteral("expiresAt"), ReferenceDate::secondsSinceEpoch(expiresAt));
    return o;
}

QByteArray StoredAuthSession::toJsonBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }

std::optional<StoredAuthSession> StoredAuthSession::fromJson(const QJsonObject& o) {
    using namespace AuthJsonFields;
    StoredAuthSession s;
    if (!requiredString(o, QStringLiteral("uid"), s.uid) || !optionalString(o, QStringLiteral("email"), s.email) ||
        !optionalString(o, QStringLiteral("displayName"), s.displayName) ||
        !optionalString(o, QStringLiteral("photoURLString"), s.photoURLString) ||
        !requiredString(o, QStringLiteral("firebaseIDToken"), s.firebaseIDToken) ||
        !requiredString(o, QStringLiteral("refreshToken"), s.refreshToken))
        return std::nullopt;
    const QJsonValue expires = o.value(QStringLiteral("expiresAt"));
    // A record without a numeric expiry is refused whole, since `expiresAt` has no optional state
    // to fall back on.
    if (!expires.isDouble()) return std::nullopt;
    const auto date = ReferenceDate::fromSeconds(expires.toDouble());
    if (!date) return std::nullopt;
    s.expiresAt = *date;
    return s;
}

std::optional<StoredAuthSession> StoredAuthSession::fromJsonBytes(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON is not enough: a root array such as [] parses without error but is refused here.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return fromJson(doc.object());
}

KestavineUserSession StoredAuthSession::user() const {
    KestavineUserSession u;
    u.uid = uid;
    u.email = email;
    u.displayName = displayName;
    if (photoURLString) {
        // Strict parsing refuses a malformed address instead of repairing it. The user is then
        // returned without a photo, the other fields intact.
        const QUrl url(*photoURLString, QUrl::StrictMode);
        if (url.isValid() && !photoURLString->isEmpty()) u.photoURL = url;
    }
    return u;
}
