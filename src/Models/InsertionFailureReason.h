#pragma once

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

QString rawValue(InsertionFailureReason reason);
std::optional<InsertionFailureReason> insertionFailureReasonFromRawValue(const QString& raw);
