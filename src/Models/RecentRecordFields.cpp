/*
 * Reads and writes the fields common to both kinds of recent record, with the time stored as a
 * number of seconds through ReferenceDate. Both functions must keep the same keys.
 */
#include "Models/RecentRecordFields.h"

#include "Utilities/ReferenceDate.h"

namespace RecentRecordFields {
std::optional<Fields> read(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue preview = o.value(QStringLiteral("preview"));
    const QJsonValue used = o.value(QStringLiteral("lastUsedAt"));
    // Types are checked first because toString() turns a non-string into an empty string without
    // reporting it. An empty string itself is accepted.
    if (!id.isString() || !title.isString() || !preview.isString() || !used.isDouble()) return std::nullopt;
    // The conversion can refuse a number, which rejects the record too.
    auto date = ReferenceDate::fromSeconds(used.toDouble());
    if (!date) return std::nullopt;
    return Fields{id.toString(), title.toString(), preview.toString(), *date};
}

QJsonObject write(const QString& id, const QString& title, const QString& preview, const QDateTime& used) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("preview"), preview},
                       {QStringLiteral("lastUsedAt"), ReferenceDate::secondsSinceEpoch(used)}};
}
} // namespace RecentRecordFields
