/*
 * Converts insertion methods and failure reasons to and from text, and words the labels for
 * recovery and sync states. Both enumerations go through one table each, searched by the same two
 * templates, so writing and reading share a single spelling. The JSON functions for methods add a
 * type check on top of the text lookup.
 */
#include "Models/InsertionFailureReason.h"
#include "Models/InsertionMethod.h"
#include "Models/InsertionRecovery.h"
#include "Models/SyncState.h"

#include <QLocale>

#include <array>
#include <utility>

namespace {
// The order here is also the order in which allInsertionMethods() lists the methods. Stored values
// use these spellings, so changing one makes values already stored under it unreadable.
constexpr std::array<std::pair<InsertionMethod, const char*>, 4> kMethods{{
    {InsertionMethod::hybrid, "hybrid"},
    {InsertionMethod::accessibility, "accessibility"},
    {InsertionMethod::clipboardPaste, "clipboardPaste"},
    {InsertionMethod::copiedOnly, "copiedOnly"},
}};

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

// Searches the table from the front; a value without a row gives a null string.
template <typename Table, typename E>
QString rawOf(const Table& table, E value) {
    for (const auto& [e, raw] : table)
        if (e == value) return QString::fromLatin1(raw);
    return {};
}

// The match is exact and case-sensitive: "hybrid" is found, while "Hybrid" or an empty string
// gives nullopt. E stands first because callers must name it, as it cannot be deduced from the
// arguments.
template <typename E, typename Table>
std::optional<E> fromRaw(const Table& table, const QString& raw) {
    for (const auto& [e, name] : table)
        if (raw == QLatin1String(name)) return e;
    return std::nullopt;
}
} // namespace

QString rawValue(InsertionMethod method) { return rawOf(kMethods, method); }

std::optional<InsertionMethod> insertionMethodFromRawValue(const QString& raw) {
    return fromRaw<InsertionMethod>(kMethods, raw);
}

QList<InsertionMethod> allInsertionMethods() {
    QList<InsertionMethod> all;
    for (const auto& entry : kMethods) all.append(entry.first);
    return all;
}

QJsonValue toJson(InsertionMethod method) { return QJsonValue(rawValue(method)); }

std::optional<InsertionMethod> insertionMethodFromJson(const QJsonValue& json) {
    // A number, null or object is refused here, before toString() would turn it into an empty
    // string.
    if (!json.isString()) return std::nullopt;
    return insertionMethodFromRawValue(json.toString());
}

QString rawValue(InsertionFailureReason reason) { return rawOf(kReasons, reason); }

std::optional<InsertionFailureReason> insertionFailureReasonFromRawValue(const QString& raw) {
    return fromRaw<InsertionFailureReason>(kReasons, raw);
}

QString InsertionRecovery::actionTitle() const {
    return skill ? QStringLiteral("Copy Skill Instead") : QStringLiteral("Copy Prompt Instead");
}

QString SyncState::title() const {
    switch (m_kind) {
    case Kind::synced:
        // The stored moment is converted to local time, and only its time of day is shown, in the
        // short format of the default locale.
        return QStringLiteral("Updated ") + QLocale().toString(m_date.toLocalTime().time(), QLocale::ShortFormat);
    case Kind::error:
        return m_message;
    case Kind::idle:
        return QStringLiteral("Idle");
    case Kind::loading:
        return QStringLiteral("Syncing...");
    }
    return {};
}
