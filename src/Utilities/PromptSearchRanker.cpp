/*
 * Ranks prompts in two ways that share the scoring helpers and weights of SearchRanking. The
 * cached way brings one process-wide index up to date with the given list, then hands the ranking
 * a filter and a scoring function that work on index positions. The plain way keeps no search data
 * and goes through filtering, scoring and sorting in the open. A change to what earns points has
 * to be made in both, or their results part.
 */
#include "Utilities/PromptSearchRanker.h"

#include "Utilities/SearchRanking.h"
#include "Utilities/TitleOrder.h"

#include <mutex>

using namespace SearchRanking;

namespace {

// The prompts' search data; the category id is each prompt's group.
struct PromptSearch {
    // Held for a whole ranking, not just the update, since the filter and the scoring read the
    // index by position.
    std::mutex mutex;
    SearchIndex index{false};
};

PromptSearch& search() {
    static PromptSearch instance;
    return instance;
}

} // namespace

RankedList<PromptItem> PromptSearchRanker::rankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                                         const QHash<QString, PromptCategory>& categoriesByID,
                                                         const QStringList& recentIDs,
                                                         const std::optional<QString>& selectedCategoryID) {
    PromptSearch& s = search();
    const std::lock_guard lock(s.mutex);
    SearchIndex& index = s.index;
    // After this, position i in the index and in `prompts` mean the same prompt, which the lambdas
    // below rely on.
    index.update(prompts.size(), [&](qsizetype i) {
        const PromptItem& p = prompts[i];
        return SearchIndex::Fields{p.id, p.title, p.text, p.categoryID};
    });
    // Looked up once, so that the filter compares group numbers instead of id strings for each
    // prompt.
    const int selected = selectedCategoryID ? index.groupOf(*selectedCategoryID) : -1;
    const auto keep = [&](qsizetype i) { return !selectedCategoryID || index.group(i) == selected; };
    // Each category name is tested once per query.
    std::vector<char> categoryHolds(size_t(index.groups().size()), -1);
    // Adds up title and category name only; a match in the prompt's text is not counted here.
    const auto pointsOf = [&](qsizetype i, const SearchIndex::FieldHits& hits, const SearchText& needle) {
        char& category = categoryHolds[size_t(index.group(i))];
        if (category < 0) {
            const auto found = categoriesByID.constFind(index.groups()[index.group(i)]);
            // A category id missing from the hash counts as no match.
            category = found != categoriesByID.cend() && SearchText(found->name).contains(needle);
        }
        return titlePoints(hits.titleBeginsWith, hits.titleContains) + (category ? RankingWeights::categoryName : 0);
    };
    return rankIndexed(query, prompts, index, recentIDs, keep, pointsOf);
}

// Takes the same mutex, so it waits for a ranking in progress instead of emptying the index under
// it.
void PromptSearchRanker::forgetSearchData() {
    PromptSearch& s = search();
    const std::lock_guard lock(s.mutex);
    s.index.clear();
}

QList<PromptItem> PromptSearchRanker::plainRankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                                         const QHash<QString, PromptCategory>& categoriesByID,
                                                         const QStringList& recentIDs,
                                                         const std::optional<QString>& selectedCategoryID) {
    const QCollator& collator = TitleOrder::threadCollator();
    const auto byTitle = [&](const Candidate& a, const Candidate& b) {
        return collator.compare(prompts[a.index].title, prompts[b.index].title);
    };
    const auto positions = recentPositions(recentIDs);
    // A prompt that is not among the recent ones gets position -1. Candidates carry an index into
    // `prompts`, so they can be sorted without moving the prompts.
    std::vector<Candidate> candidates = candidatesOf(
        prompts, [&](qsizetype i) { return !selectedCategoryID || prompts[i].categoryID == *selectedCategoryID; },
        [&](qsizetype i) { return positions.value(prompts[i].id, -1); });
    const QString n = needle(query);
    if (n.isEmpty()) {
        sortUnsearched(candidates, byTitle);
        return itemsOf(prompts, candidates);
    }
    std::vector<Candidate> scored;
    for (Candidate c : candidates) {
        const PromptItem& p = prompts[c.index];
        const QString title = p.title.toLower();
        // For the needle "re", the title "Report" passes both tests and "Core" only the second.
        int points = titlePoints(title.startsWith(n), title.contains(n));
        if (p.text.toLower().contains(n)) points += RankingWeights::text;
        if (categoriesByID.value(p.categoryID).name.toLower().contains(n)) points += RankingWeights::categoryName;
        // Dropped before the recent position is counted, so being recent alone never makes a
        // prompt a result.
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitle);
    return itemsOf(prompts, scored);
}
