#pragma once

#include <QDateTime>
#include <QHash>

#include <optional>

// Field-by-field hashing of optional values, in field order.
template <typename T>
size_t qHashOptional(const std::optional<T>& value, size_t seed) {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}
