#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

// One entry of the recently used skills.
struct RecentSkillRecord {
    QString id;
    QString title;
    QString preview;
    QDateTime lastUsedAt;

    friend bool operator==(const RecentSkillRecord&, const RecentSkillRecord&) = default;

    QJsonObject toJson() const;
    // Absent when "id", "title", "preview" or "lastUsedAt" is missing or mistyped.
    static std::optional<RecentSkillRecord> fromJson(const QJsonValue& json);
};
size_t qHash(const RecentSkillRecord& record, size_t seed = 0);
