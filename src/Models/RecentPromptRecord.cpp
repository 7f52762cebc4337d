#include "Models/RecentPromptRecord.h"

#include "Models/HashCombine.h"
#include "Utilities/ReferenceDate.h"

namespace {
struct CommonFields {
    QString id, title, preview;
    QDateTime lastUsedAt;
};

std::optional<CommonFields> readCommon(const QJsonValue& json) {
    if (!json.isObject()) return std::nullopt;
    const QJsonObject o = json.toObject();
    const QJsonValue id = o.value(QStringLiteral("id"));
    const QJsonValue title = o.value(QStringLiteral("title"));
    const QJsonValue preview = o.value(QStringLiteral("preview"));
    const QJsonValue used = o.value(QStringLiteral("lastUsedAt"));
    if (!id.isString() || !title.isString() || !preview.isString() || !used.isDouble()) return std::nullopt;
    auto date = ReferenceDate::fromSeconds(used.toDouble());
    if (!date) return std::nullopt;
    return CommonFields{id.toString(), title.toString(), preview.toString(), *date};
}

QJsonObject writeCommon(const QString& id, const QString& title, const QString& preview, const QDateTime& used) {
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("preview"), preview},
                       {QStringLiteral("lastUsedAt"), ReferenceDate::secondsSinceEpoch(used)}};
}
} // namespace

QJsonObject RecentPromptRecord::toJson() const {
    QJsonObject o = writeCommon(id, title, preview, lastUsedAt);
    if (categoryName) o.insert(QStringLiteral("categoryName"), *categoryName);
    return o;
}

std::optional<RecentPromptRecord> RecentPromptRecord::fromJson(const QJsonValue& json) {
    auto common = readCommon(json);
    if (!common) return std::nullopt;
    std::optional<QString> category;
    const QJsonValue c = json.toObject().value(QStringLiteral("categoryName"));
    if (c.isString()) category = c.toString();
    else if (!c.isNull() && !c.isUndefined()) return std::nullopt;
    return RecentPromptRecord{common->id, common->title, category, common->preview, common->lastUsedAt};
}

QJsonObject RecentSkillRecord::toJson() const { return writeCommon(id, title, preview, lastUsedAt); }

std::optional<RecentSkillRecord> RecentSkillRecord::fromJson(const QJsonValue& json) {
    auto common = readCommon(json);
    if (!common) return std::nullopt;
    return RecentSkillRecord{common->id, common->title, common->preview, common->lastUsedAt};
}

size_t qHash(const RecentPromptRecord& r, size_t seed) {
    return qHashMulti(qHashOptional(r.categoryName, qHashMulti(seed, r.id, r.title)), r.preview, r.lastUsedAt);
}

size_t qHash(const RecentSkillRecord& r, size_t seed) { return qHashMulti(seed, r.id, r.title, r.preview, r.lastUsedAt); }
