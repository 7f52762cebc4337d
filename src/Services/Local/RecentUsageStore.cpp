/*
 * Keeps a published list of prompts and one of skills in step with their JSON arrays in the
 * defaults store. Construction loads both lists; each recorded use then changes one list through
 * recordUse() and saves that whole list. New records go to the front, so position stands for
 * recency between loads, while loading sorts by the stored time.
 */
#include "Services/Local/RecentUsageStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
// Each readable record of the stored array, in stored order, sorted newest first (stable). One
// unreadable record costs only itself; data that is no JSON array gives an empty list.
template <typename Record>
QList<Record> decodeRecords(const std::optional<QByteArray>& data) {
    QList<Record> records;
    if (!data) return records;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return records;
    for (const QJsonValue& value : doc.array()) {
        if (auto record = Record::fromJson(value)) records.append(*record);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.lastUsedAt > b.lastUsedAt; });
    return records;
}

template <typename Record>
QByteArray encodeRecords(const QList<Record>& records) {
    QJsonArray array;
    for (const Record& record : records) array.append(record.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Moves a use to the front by dropping records with the same id, prepending the new one and
// trimming the end. With a cap of 20 and 20 other ids, prepending gives 21 and the resize drops
// the last. Each step is assigned to the published list separately, so it can briefly lack the old
// record or hold one too many.
template <typename Record>
void recordUse(Published<QList<Record>>& list, Record record, int cap) {
    QList<Record> next = list.get();
    next.removeIf([&](const Record& r) { return r.id == record.id; });
    list = next;
    next.prepend(std::move(record));
    list = next;
    if (next.size() > cap) {
        next.resize(cap);
        list = next;
    }
}

template <typename Record>
QStringList idsOf(const QList<Record>& records) {
    QStringList ids;
    ids.reserve(records.size());
    for (const Record& r : records) ids.append(r.id);
    return ids;
}
} // namespace

RecentUsageStore::RecentUsageStore(UserDefaults& defaults, std::shared_ptr<Clock> clock)
    : m_defaults(defaults), m_clock(std::move(clock)) {
    load();
}

QString RecentUsageStore::preview(const QString& text) {
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    int characters = 0;
    qsizetype cutAt = -1;  // UTF-16 offset after the 107th character
    // Steps by grapheme, so the cut cannot split a surrogate pair or a letter from its combining
    // marks. The loop ends when no boundary is left.
    while (finder.toNextBoundary() >= 0) {
        ++characters;
        if (characters == 107) cutAt = finder.position();
        // The count has passed 107 by now, so cutAt is set. A text of 110 characters is returned
        // whole, while one of 111 becomes 107 plus three dots; the rest of a long text is not
        // scanned.
        if (characters >= 111) return line.left(cutAt) + QStringLiteral("...");
    }
    return line;
}

void RecentUsageStore::record(const PromptItem& prompt, const std::optional<QString>& categoryName) {
    recordUse(recents, RecentPromptRecord{prompt.id, prompt.title, categoryName, preview(prompt.text), m_clock->now()},
              cap);
    save();
}

void RecentUsageStore::record(const SkillItem& skill) {
    recordUse(recentSkills, RecentSkillRecord{skill.id, skill.title, preview(skill.text), m_clock->now()}, cap);
    saveSkills();
}

QStringList RecentUsageStore::recentIDs() const { return idsOf(recents.get()); }

QStringList RecentUsageStore::recentSkillIDs() const { return idsOf(recentSkills.get()); }

// Reads both lists, whereas save() and saveSkills() write one each. The cap is not applied here: a
// longer stored array stays whole until the next recorded use trims it.
void RecentUsageStore::load() {
    recents = decodeRecords<RecentPromptRecord>(m_defaults.dataValue(promptsKey));
    loadSkills();
}

void RecentUsageStore::loadSkills() { recentSkills = decodeRecords<RecentSkillRecord>(m_defaults.dataValue(skillsKey)); }

void RecentUsageStore::save() { m_defaults.set(promptsKey, encodeRecords(recents.get())); }

void RecentUsageStore::saveSkills() { m_defaults.set(skillsKey, encodeRecords(recentSkills.get())); }
