// Arbitrary bytes as the stored recent prompts and recent skills (the JSON arrays the defaults
// store keeps): the lists read newest first, one more use puts that item first, keeps at most
// 20 and shows at most a 110-character line of its text, and what is written reads back as
// the lists the picker shows, in date order.
#include "FuzzSupport.h"

#include "Services/Local/RecentUsageStore.h"
#include "Services/Local/UserDefaults.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>

using FuzzSupport::require;

namespace {
template <typename Record>
void requireNewestFirst(const QList<Record>& records) {
    for (qsizetype i = 1; i < records.size(); ++i) require(records[i - 1].lastUsedAt >= records[i].lastUsedAt);
}

template <typename Record>
QList<Record> newestFirst(QList<Record> records) {
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.lastUsedAt > b.lastUsedAt; });
    return records;
}

qsizetype characters(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) ++count;
    return count;
}

void requireOneLine(const QString& preview) { require(!preview.contains(u'\n') && characters(preview) <= 110); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray stored = FuzzSupport::bytes(data, size);
    const QString path = FuzzSupport::scratch() + QStringLiteral("/config/defaults.json");
    QFile::remove(path);
    UserDefaults defaults(path);
    defaults.set(RecentUsageStore::promptsKey, stored);
    defaults.set(RecentUsageStore::skillsKey, stored);

    RecentUsageStore recents(defaults);
    requireNewestFirst(recents.recents());
    requireNewestFirst(recents.recentSkills());

    // One use of a prompt and of a skill whose texts are the input, as any text may be.
    const QString text = QString::fromUtf8(stored);
    const PromptItem prompt{QStringLiteral("p-1"), QStringLiteral("Title"), text, QStringLiteral("c-1"), 0, std::nullopt};
    const SkillItem skill{QStringLiteral("s-1"), QStringLiteral("Skill"), text, std::nullopt, 0, std::nullopt};
    recents.record(prompt, QStringLiteral("Category"));
    recents.record(skill);
    const auto prompts = recents.recents();
    const auto skills = recents.recentSkills();
    require(!prompts.isEmpty() && prompts.size() <= RecentUsageStore::cap && prompts.first().id == prompt.id);
    require(!skills.isEmpty() && skills.size() <= RecentUsageStore::cap && skills.first().id == skill.id);
    require(recents.recentIDs().count(prompt.id) == 1 && recents.recentSkillIDs().count(skill.id) == 1);
    requireOneLine(prompts.first().preview);
    requireOneLine(skills.first().preview);

    // The next start reads what was written, newest first (a record dated after the clock's
    // now, which a clock set back leaves, is read before the new one).
    RecentUsageStore next(defaults);
    require(next.recents() == newestFirst(prompts) && next.recentSkills() == newestFirst(skills));
    return 0;
}
