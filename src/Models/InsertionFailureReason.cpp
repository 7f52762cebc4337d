/*
 * Maps each failure reason to its text and back through one table, leaving the search to the
 * shared RawValueTable helpers.
 */
#include "Models/InsertionFailureReason.h"

#include "Models/RawValueTable.h"

#include <array>
#include <utility>

namespace {
// Both directions read these rows, so a new reason needs a row here as well as an enumerator; the
// array size of 8 must grow with it.
constexpr std::array<std::pair<InsertionFailureReason, const char*>, 8> kReasons{{
    {InsertionFailureReason::noFocusedTarget, "noFocusedTarget"},
    {InsertionFailureReason::accessibilityUnavailable, "accessibilityUnavailable"},
    {InsertionFailureReason::postEventUnavailable, "postEventUnavailable"},
    {InsertionFailureReason::unsupportedTarget, "unsupportedTarget"},
    {InsertionFailureReason::secureField, "secureField"},
    {InsertionFailureReason::appReactivationFailed, "appReactivationFailed"},
    {InsertionFailureReason::notConfigured, "notConfigured"},
    {InsertionFailureReason::unknown, "unknown"},
}};
} // namespace

QString rawValue(InsertionFailureReason reason) { return RawValueTable::rawOf(kReasons, reason); }

std::optional<InsertionFailureReason> insertionFailureReasonFromRawValue(const QString& raw) {
    return RawValueTable::fromRaw<InsertionFailureReason>(kReasons, raw);
}
