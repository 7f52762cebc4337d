/*
 * Converts insertion methods to and from text and JSON through a single table, which also supplies
 * the list of methods.
 */
#include "Models/InsertionMethod.h"

#include "Models/RawValueTable.h"

#include <array>
#include <utility>

namespace {
// Row order decides the order of allInsertionMethods(), and the spellings are the stored form, so
// renaming one stops older stored values from reading back.
constexpr std::array<std::pair<InsertionMethod, const char*>, 4> kMethods{{
    {InsertionMethod::hybrid, "hybrid"},
    {InsertionMethod::accessibility, "accessibility"},
    {InsertionMethod::clipboardPaste, "clipboardPaste"},
    {InsertionMethod::copiedOnly, "copiedOnly"},
}};
} // namespace

QString rawValue(InsertionMethod method) { return RawValueTable::rawOf(kMethods, method); }

std::optional<InsertionMethod> insertionMethodFromRawValue(const QString& raw) {
    return RawValueTable::fromRaw<InsertionMethod>(kMethods, raw);
}

QList<InsertionMethod> allInsertionMethods() {
    QList<InsertionMethod> all;
    for (const auto& entry : kMethods) all.append(entry.first);
    return all;
}

QJsonValue toJson(InsertionMethod method) { return QJsonValue(rawValue(method)); }

std::optional<InsertionMethod> insertionMethodFromJson(const QJsonValue& json) {
    // Only a JSON string goes on to the lookup, where unknown text also gives nullopt.
    if (!json.isString()) return std::nullopt;
    return insertionMethodFromRawValue(json.toString());
}
