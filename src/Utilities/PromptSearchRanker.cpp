#include "Utilities/PromptSearchRanker.h"

#include "Utilities/SearchRanking.h"

using namespace SearchRanking;

namespace {

// Per library list: lowercased titles and texts with their filters, title ranks, and the
// prompts' category ids interned so that a query tests each category name once.
struct PromptIndex {
    std::vector<QString> titles;
    TextIndex texts;
    std::vector<int> titleRank;
    std::vector<qsizetype> category; // index into categoryIDs
    QStringList categoryIDs;
    QMultiHash<QString, qsizetype> indicesByID;
};

PromptIndex buildIndex(const QList<PromptItem>& prompts) {
    PromptIndex index;
    QStringList titles, texts;
    QHash<QString, qsizetype> categories;
    titles.reserve(prompts.size());
    index.titles.reserve(size_t(prompts.size()));
    index.category.reserve(size_t(prompts.size()));
    for (const PromptItem& p : prompts) {
        titles.append(p.title);
        index.titles.push_back(p.title.toLower());
        texts.append(p.text);
        auto it = categories.constFind(p.categoryID);
        if (it == categories.cend()) {
            it = categories.insert(p.categoryID, index.categoryIDs.size());
            index.categoryIDs.append(p.categoryID);
        }
        index.category.push_back(*it);
        index.indicesByID.insert(p.id, index.titles.size() - 1);
    }
    index.texts = TextIndex(texts);
    index.titleRank = titleRanks(titles, titleCollator());
    return index;
}

LibraryCache<QList<PromptItem>, PromptIndex>& cache() {
    static LibraryCache<QList<PromptItem>, PromptIndex> instance;
    return instance;
}

} // namespace

QList<PromptItem> PromptSearchRanker::rankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                                    const QHash<QString, PromptCategory>& categoriesByID,
                                                    const QStringList& recentIDs,
                                                    const std::optional<QString>& selectedCategoryID) {
    const auto index = cache().get(prompts, buildIndex);
    const auto recent = recentByIndex(prompts.size(), recentIDs,
                                      [&](const QString& id) { return index->indicesByID.values(id); });
    const qsizetype selected = selectedCategoryID ? index->categoryIDs.indexOf(*selectedCategoryID) : -1;
    std::vector<Candidate> candidates = candidatesOf(
        prompts, [&](qsizetype i) { return !selectedCategoryID || index->category[size_t(i)] == selected; },
        [&](qsizetype i) { return recent[size_t(i)]; }, index->titleRank);
    const QString n = needle(query);
    if (n.isEmpty()) {
        sortUnsearched(candidates, byTitleRank);
        return itemsOf(prompts, candidates);
    }
    std::vector<char> categoryMatches(size_t(index->categoryIDs.size()));
    for (qsizetype c = 0; c < index->categoryIDs.size(); ++c) {
        const auto category = categoriesByID.constFind(index->categoryIDs[c]);
        categoryMatches[size_t(c)] = category != categoriesByID.cend() && containsText(category->name.toLower(), n);
    }
    const TextIndex::Matches textMatches = index->texts.filter(n);
    std::vector<Candidate> scored;
    for (Candidate c : candidates) {
        const size_t i = size_t(c.index);
        int points = titlePoints(index->titles[i], n);
        if (index->texts.contains(textMatches, c.index, n)) points += 20;
        if (categoryMatches[size_t(index->category[i])]) points += 10;
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitleRank);
    return itemsOf(prompts, scored);
}

QList<PromptItem> PromptSearchRanker::plainRankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                                         const QHash<QString, PromptCategory>& categoriesByID,
                                                         const QStringList& recentIDs,
                                                         const std::optional<QString>& selectedCategoryID) {
    const QCollator collator = titleCollator();
    const auto byTitle = [&](const Candidate& a, const Candidate& b) {
        return collator.compare(prompts[a.index].title, prompts[b.index].title);
    };
    const auto positions = recentPositions(recentIDs);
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
        int points = title.startsWith(n) ? 150 : title.contains(n) ? 50 : 0;
        if (p.text.toLower().contains(n)) points += 20;
        if (categoriesByID.value(p.categoryID).name.toLower().contains(n)) points += 10;
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitle);
    return itemsOf(prompts, scored);
}
