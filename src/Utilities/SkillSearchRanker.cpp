#include "Utilities/SkillSearchRanker.h"

#include "Utilities/SearchRanking.h"

using namespace SearchRanking;

namespace {

constexpr auto everySkill = [](qsizetype) { return true; };

struct SkillIndex {
    std::vector<QString> titles;
    std::vector<QString> sourceFilenames; // empty when absent
    TextIndex texts;
    std::vector<int> titleRank;
    QMultiHash<QString, qsizetype> indicesByID;
};

SkillIndex buildIndex(const QList<SkillItem>& skills) {
    SkillIndex index;
    QStringList titles, texts;
    titles.reserve(skills.size());
    for (const SkillItem& s : skills) {
        titles.append(s.title);
        index.titles.push_back(s.title.toLower());
        index.sourceFilenames.push_back(s.sourceFilename.value_or(QString()).toLower());
        texts.append(s.text);
        index.indicesByID.insert(s.id, index.titles.size() - 1);
    }
    index.texts = TextIndex(texts);
    index.titleRank = titleRanks(titles, titleCollator());
    return index;
}

LibraryCache<QList<SkillItem>, SkillIndex>& cache() {
    static LibraryCache<QList<SkillItem>, SkillIndex> instance;
    return instance;
}

} // namespace

QList<SkillItem> SkillSearchRanker::rankedSkills(const QString& query, const QList<SkillItem>& skills,
                                                 const QStringList& recentIDs) {
    const auto index = cache().get(skills, buildIndex);
    const auto recent = recentByIndex(skills.size(), recentIDs,
                                      [&](const QString& id) { return index->indicesByID.values(id); });
    std::vector<Candidate> candidates =
        candidatesOf(skills, everySkill, [&](qsizetype i) { return recent[size_t(i)]; }, index->titleRank);
    const QString n = needle(query);
    if (n.isEmpty()) {
        sortUnsearched(candidates, byTitleRank);
        return itemsOf(skills, candidates);
    }
    const TextIndex::Matches textMatches = index->texts.filter(n);
    std::vector<Candidate> scored;
    for (Candidate c : candidates) {
        const size_t i = size_t(c.index);
        int points = titlePoints(index->titles[i], n);
        if (containsText(index->sourceFilenames[i], n)) points += 30;
        if (index->texts.contains(textMatches, c.index, n)) points += 20;
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitleRank);
    return itemsOf(skills, scored);
}

QList<SkillItem> SkillSearchRanker::plainRankedSkills(const QString& query, const QList<SkillItem>& skills,
                                                      const QStringList& recentIDs) {
    const QCollator collator = titleCollator();
    const auto byTitle = [&](const Candidate& a, const Candidate& b) {
        return collator.compare(skills[a.index].title, skills[b.index].title);
    };
    const auto positions = recentPositions(recentIDs);
    std::vector<Candidate> candidates =
        candidatesOf(skills, everySkill, [&](qsizetype i) { return positions.value(skills[i].id, -1); });
    const QString n = needle(query);
    if (n.isEmpty()) {
        sortUnsearched(candidates, byTitle);
        return itemsOf(skills, candidates);
    }
    std::vector<Candidate> scored;
    for (Candidate c : candidates) {
        const SkillItem& s = skills[c.index];
        const QString title = s.title.toLower();
        int points = title.startsWith(n) ? 150 : title.contains(n) ? 50 : 0;
        if (s.sourceFilename.value_or(QString()).toLower().contains(n)) points += 30;
        if (s.text.toLower().contains(n)) points += 20;
        if (points == 0) continue;
        c.score = finalScore(points, c.recent, recentIDs.size());
        scored.push_back(c);
    }
    sortScored(scored, byTitle);
    return itemsOf(skills, scored);
}
