#pragma once

#include "Utilities/RankedList.h"
#include "Utilities/RankingWeights.h"
#include "Utilities/SearchIndex.h"
#include "Utilities/SearchText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <limits>
#include <vector>

// What the prompt and skill rankers share: the needle, the points, recent positions, the ranking
// over a search index, and the two orders of the plain algorithm.
namespace SearchRanking {

// The query trimmed of white space and line breaks, lowercased by the Unicode default mapping.
QString needle(const QString& query);

// Zero-based position of each id; an id listed twice keeps its first (most recent) position.
QHash<QString, qsizetype> recentPositions(const QStringList& recentIDs);

// The points of a title that begins with the needle (and so also holds it), or only holds it.
constexpr int titlePoints(bool beginsWith, bool contains) {
    return (beginsWith ? RankingWeights::titleBeginsWith : 0) +
           (beginsWith || contains ? RankingWeights::titleContains : 0);
}
// Points less the recent position, or less n + the not-recent penalty when not recent (-1).
inline qint64 finalScore(qint64 points, qsizetype recent, qsizetype recentCount) {
    return points - (recent >= 0 ? qint64(recent) : qint64(recentCount) + RankingWeights::notRecentPenalty);
}

// The ranking of `items` over their index (brought up to date with them): the records that
// `keep(i)` accepts; with a blank query all of them, recent ones first in recent order, then by
// order and title; otherwise those with points, by final score and then title. Ties keep the
// order of `items`. `pointsOf(i, hits, needle)` gives the points of a record's title and its
// other fields but the text; a text's points are confirmed by the ranking as its rows are read.
template <typename Item, typename Keep, typename PointsOf>
RankedList<Item> rankIndexed(const QString& query, const QList<Item>& items, const SearchIndex& index,
                             const QStringList& recentIDs, Keep keep, PointsOf pointsOf) {
    // The recent records by position (few: the walk below reads them in step).
    std::vector<std::pair<qsizetype, qsizetype>> recentAt; // (position, recent position)
    for (qsizetype r = 0; r < recentIDs.size(); ++r)
        for (qsizetype i : index.positionsOf(recentIDs[r])) recentAt.emplace_back(i, r);
    std::stable_sort(recentAt.begin(), recentAt.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto nextRecent = recentAt.begin();
    // The recent position of record i, -1 when not recent; i only grows from call to call.
    const auto recentOf = [&](qsizetype i) {
        while (nextRecent != recentAt.end() && nextRecent->first < i) ++nextRecent;
        return nextRecent != recentAt.end() && nextRecent->first == i ? nextRecent->second : qsizetype(-1);
    };
    std::vector<RankKey> keys;
    const QString n = needle(query);
    if (n.isEmpty()) {
        keys.reserve(size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (!keep(i)) continue;
            const qsizetype r = recentOf(i);
            keys.push_back({r >= 0 ? qint64(r) : std::numeric_limits<qint64>::max(), items[i].order,
                            index.titleRank(i), int(i)});
        }
        return RankedList<Item>(items, std::move(keys));
    }
    const SearchText w = SearchText::needle(n);
    const SearchIndex::Matches matches = index.matches(w);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!keep(i)) continue;
        const SearchIndex::FieldHits hits = index.hits(i, w, matches);
        const int points = pointsOf(i, hits, w);
        if (points == 0 && !hits.textMayHold) continue;
        quint8 pending = 0;
        if (hits.textMayHold)
            pending = RankKey::textUnconfirmed | (points == 0 ? RankKey::nothingElse : 0) | (hits.asciiText ? RankKey::asciiText : 0);
        const int best = points + (hits.textMayHold ? RankingWeights::text : 0);
        keys.push_back({-finalScore(best, recentOf(i), recentIDs.size()), 0, index.titleRank(i), int(i), pending});
    }
    auto confirm = [w](const Item& item, bool ascii) {
        return ascii ? SearchText::contains(item.text, true, w) : SearchText(item.text).contains(w);
    };
    return RankedList<Item>(items, std::move(keys), std::move(confirm), RankingWeights::text);
}

// One candidate of the plain algorithm; `recent` is its recent position, -1 when not recent.
struct Candidate {
    qsizetype index = 0;
    qsizetype recent = -1;
    qint64 order = 0;
    qint64 score = 0;
};

// The items whose index `keep` accepts, in library order, with their recent positions
// (`recentOf(index)`) and orders.
template <typename Item, typename Keep, typename RecentOf>
std::vector<Candidate> candidatesOf(const QList<Item>& items, Keep keep, RecentOf recentOf) {
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        if (keep(i)) candidates.push_back({i, recentOf(i), items[i].order, 0});
    return candidates;
}

template <typename Item>
QList<Item> itemsOf(const QList<Item>& items, const std::vector<Candidate>& candidates) {
    QList<Item> result;
    result.reserve(qsizetype(candidates.size()));
    for (const Candidate& c : candidates) result.append(items[c.index]);
    return result;
}

// Empty needle: recent first by position, then order, then title. Stable.
// `compareTitles(a, b)` compares the titles of two candidates (<0, 0, >0).
template <typename CompareTitles>
void sortUnsearched(std::vector<Candidate>& candidates, CompareTitles compareTitles) {
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.recent != b.recent) {
            if (a.recent < 0) return false;
            if (b.recent < 0) return true;
            return a.recent < b.recent;
        }
        if (a.order != b.order) return a.order < b.order;
        return compareTitles(a, b) < 0;
    });
}

// Non-empty needle: higher final score first, then title. Stable.
template <typename CompareTitles>
void sortScored(std::vector<Candidate>& candidates, CompareTitles compareTitles) {
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.score != b.score) return a.score > b.score;
        return compareTitles(a, b) < 0;
    });
}

} // namespace SearchRanking
