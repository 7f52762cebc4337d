#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>

// Lookups in a table of (enumeration value, raw name) pairs: the names stored and sent for an
// enumeration.
namespace RawValueTable {
template <typename Table, typename E>
QString rawOf(const Table& table, E value) {
    for (const auto& [e, raw] : table)
        if (e == value) return QString::fromLatin1(raw);
    return {};
}

template <typename E, typename Table>
std::optional<E> fromRaw(const Table& table, const QString& raw) {
    for (const auto& [e, name] : table)
        if (raw == QLatin1String(name)) return e;
    return std::nullopt;
}
} // namespace RawValueTable
