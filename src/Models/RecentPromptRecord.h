#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// One entry of the recently used prompts.
struct RecentPromptRecord {
    QString id;
    QString title;
    std::optional<QString> categoryName;
    QString preview;
    QDateTime lastUsedAt;

    friend bool operator==(const RecentPromptRecord&, const RecentPromptRecord&) = default;

    QJsonObject toJson() const;
    // Absent when "id", "title", "preview" or "lastUsedAt" is missing or mistyped.
    static std::optional<RecentPromptRecord> fromJson(const QJsonValue& json);
};
size_t qHash(const RecentPromptRecord& record, size_t seed = 0);
