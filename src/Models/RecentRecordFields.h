#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The fields both recent-use records store, under the same keys.
namespace RecentRecordFields {
struct Fields {
    QString id, title, preview;
    QDateTime lastUsedAt;
};

// Absent when "id", "title", "preview" or "lastUsedAt" is missing or mistyped.
std::optional<Fields> read(const QJsonValue& json);
QJsonObject write(const QString& id, const QString& title, const QString& preview, const QDateTime& used);
} // namespace RecentRecordFields
