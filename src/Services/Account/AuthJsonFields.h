#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// Field readers for the sign-in answers and the stored session, with decoding rules of a strict
// JSON decoder: a required member must be present with its type; an optional one may be absent
// or null, any other type fails the whole record.
namespace AuthJsonFields {
inline bool requiredString(const QJsonObject& o, const QString& key, QString& out) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

inline bool optionalString(const QJsonObject& o, const QString& key, std::optional<QString>& out) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}
} // namespace AuthJsonFields
