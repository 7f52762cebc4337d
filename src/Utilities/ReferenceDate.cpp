#include "Utilities/ReferenceDate.h"

#include <cmath>
#include <optional>

namespace ReferenceDate {
QDateTime epoch() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC); }

double secondsSinceEpoch(const QDateTime& date) { return static_cast<double>(epoch().msecsTo(date)) / 1000.0; }

std::optional<QDateTime> fromSeconds(double seconds) {
    // About ±100,000 years keeps the milliseconds inside qint64 and QDateTime's range.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 3.0e12) return std::nullopt;
    return epoch().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}
} // namespace ReferenceDate
