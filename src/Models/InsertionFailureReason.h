/*
 * Names the reasons a delivery can fail, with a hash for use as a key and conversions to and from
 * text.
 */
#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Why a delivery failed. Never stored.
enum class InsertionFailureReason {
    noFocusedTarget,
    accessibilityUnavailable,
    postEventUnavailable,
    unsupportedTarget,
    secureField,
    appReactivationFailed,
    notConfigured,
    unknown,
};
inline size_t qHash(InsertionFailureReason reason, size_t seed = 0) { return qHash(static_cast<int>(reason), seed); }

QString rawValue(InsertionFailureReason reason);
// Gives nullopt when the text names no reason.
std::optional<InsertionFailureReason> insertionFailureReasonFromRawValue(const QString& raw);
