/*
 * Stores a recent skill using just the shared fields, so a record that RecentRecordFields::read
 * refuses is refused here too.
 */
#include "Models/RecentSkillRecord.h"

#include "Models/RecentRecordFields.h"

QJsonObject RecentSkillRecord::toJson() const { return RecentRecordFields::write(id, title, preview, lastUsedAt); }

std::optional<RecentSkillRecord> RecentSkillRecord::fromJson(const QJsonValue& json) {
    auto common = RecentRecordFields::read(json);
    if (!common) return std::nullopt;
    // Values are matched by position; swapping two strings would still compile.
    return RecentSkillRecord{common->id, common->title, common->preview, common->lastUsedAt};
}

size_t qHash(const RecentSkillRecord& r, size_t seed) { return qHashMulti(seed, r.id, r.title, r.preview, r.lastUsedAt); }
