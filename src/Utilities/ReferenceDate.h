#pragma once

#include <QDateTime>

#include <optional>

// Stored dates are seconds, with fraction, since 2001-01-01 00:00:00 UTC.
namespace ReferenceDate {
QDateTime epoch();
double secondsSinceEpoch(const QDateTime& date);
// Absent for a value that is not finite or lies outside what a date can hold.
std::optional<QDateTime> fromSeconds(double seconds);
} // namespace ReferenceDate
