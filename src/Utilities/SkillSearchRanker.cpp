/*
 * Ranks skills by title, source file name and text, in two ways. rankedSkills() refreshes one
 * process-wide index from the list and ranks through it, while plainRankedSkills() lowers and
 * searches the fields anew on each call. A mutex guards the index, which forgetSearchData()
 * empties under the same lock. A change to the scoring has to be made in both paths to keep their
 * results equal.
 */
#include "Utilities/SkillSearchRanker.h"

#include "Utilities/SearchRanking.h"
#include "Utilities/TitleOrder.h"

#include <mutex>

using namespace SearchRanking;

namespace {

constexpr auto everySkill = [](qsizetype) { return true; };

// The skills' search data; the source file name is searched with the title.
struct SkillSearch {
    std::mutex mutex;
    SearchIndex index{true};
};

SkillSearch& search() {
    static SkillSearch instance;
    return instance;
}

// Returns a reference, so a skill without a file name needs an empty string that outlives the
// call.
const QString& sourceFilenameOf(const SkillItem& skill) {
    static const QString none;
    return skill.sourceFilename ? *skill.sourceFilename : none;
}

} // namespace

RankedList<SkillItem> SkillSearchRanker::rankedSkills(const QString& query, const QList<SkillItem>& skills,
                                                      const QStringList& recentIDs) {
    SkillSearch& s = search();
    // Held until the ranking is done, since update() changes the index that rankIndexed() then
    // uses.
    const std::lock_guard lock(s.mutex);
    SearchIndex& index = s.index;
    index.update(skills.size(), [&](qsizetype i) {
        const SkillItem& skill = skills[i];
        return SearchIndex::Fields{skill.id, skill.title, skill.text, sourceFilenameOf(skill)};
    });
    // A title hit and a file name hit add up; the file name counts once, wherever in it the match
    // lies.
    const auto pointsOf = [](qsizetype, const SearchIndex::FieldHits& hits, const SearchText&) {
        return titlePoints(hits.titleBeginsWith, hits.titleContains) + (hits.extra ? RankingWeights::sourceFilename : 0);
    };
    return rankIndexed(query, skills, index, recentIDs, everySkill, pointsOf);
}

void SkillSearchRanker::forgetSearchData() {
    SkillSearch& s = search();
    const std::lock_guard lock(s.mutex);
    s.index.clear();
}

QList<SkillItem> SkillSearchRanker::plainRankedSkills(const QString& query, const QList<SkillItem>& skills,
                                                      const QStringList& recentIDs) {
    const QCollator& collator = TitleOrder::threadCollator();
    const auto byTitle = [&](const Candidate& a, const Candidate& b) {
        return collator.compare(skills[a.index].title, skills[b.index].title);
    };
    const auto positions = recentPositions(recentIDs);
    // A skill that is not among the recent ones gets position -1.
    std::vector<Candidate> candidates =
        candidatesOf(skills, everySkill, [&](qsizetype i) { return positions.value(skills[i].id, -1); });
    const QString n = needle(query);
    // Without a needle nothing is scored or dropped: the full list is returned in its unsearched
    // order.
    if (n.isEmpty()) {
        sortUnsearched(candidates, byTitle);
        return itemsOf(skills, candidates);
    }
    std::vector<Candidate> scored;
    for (Candidate c : candidates) {
        const SkillItem& s = skills[c.index];
        const QString title = s.title.toLower();
        int points = titlePoints(title.startsWith(n), title.contains(n));
        if (s.sourceFilename.value_or(QString()).toLower().contains(n)) points += RankingWeights::sourceFilename;
        if (s.text.toLower().contains(n)) points += RankingWeights::text;
        // A skill that matches in no field is left out before finalScore() takes recency into
        // account, so being recent alone does not make it a result.
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitle);
    return itemsOf(skills, scored);
}
