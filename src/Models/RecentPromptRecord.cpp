/*
 * Stores a recent prompt as JSON and reads it back, leaving the shared fields to
 * RecentRecordFields and handling only the optional category itself.
 */
#include "Models/RecentPromptRecord.h"

#include "Models/HashCombine.h"
#include "Models/RecentRecordFields.h"

QJsonObject RecentPromptRecord::toJson() const {
    QJsonObject o = RecentRecordFields::write(id, title, preview, lastUsedAt);
    // Without a category the key is left out; an empty name is still written.
    if (categoryName) o.insert(QStringLiteral("categoryName"), *categoryName);
    return o;
}

std::optional<RecentPromptRecord> RecentPromptRecord::fromJson(const QJsonValue& json) {
    auto common = RecentRecordFields::read(json);
    if (!common) return std::nullopt;
    std::optional<QString> category;
    const QJsonValue c = json.toObject().value(QStringLiteral("categoryName"));
    // A missing or null category means none, but another type, such as a number, rejects the whole
    // record.
    if (c.isString()) category = c.toString();
    else if (!c.isNull() && !c.isUndefined()) return std::nullopt;
    return RecentPromptRecord{common->id, common->title, category, common->preview, common->lastUsedAt};
}

size_t qHash(const RecentPromptRecord& r, size_t seed) {
    return qHashMulti(qHashOptional(r.categoryName, qHashMulti(seed, r.id, r.title)), r.preview, r.lastUsedAt);
}

