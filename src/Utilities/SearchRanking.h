#pragma once

#include <QCollator>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the prompt and skill rankers share: the needle, recent positions, the two orders and the
// cached per-library search data.
namespace SearchRanking {

// The query trimmed of white space and line breaks, lowercased by the Unicode default mapping.
QString needle(const QString& query);

// The locale's case-insensitive comparison of titles.
QCollator titleCollator();

// Zero-based position of each id; an id listed twice keeps its first (most recent) position.
QHash<QString, qsizetype> recentPositions(const QStringList& recentIDs);

// One candidate as the rules see it; `recent` is its recent position, -1 when not recent;
// `titleRank` is its title's rank where the ranks are cached.
struct Candidate {
    qsizetype index = 0;
    qsizetype recent = -1;
    qint64 order = 0;
    qint64 score = 0;
    int titleRank = 0;
};

// The items whose index `keep` accepts, in library order, with their recent positions
// (`recentOf(index)`), orders and title ranks (`titleRanks`, empty when not cached).
template <typename Item, typename Keep, typename RecentOf>
std::vector<Candidate> candidatesOf(const QList<Item>& items, Keep keep, RecentOf recentOf,
                                    const std::vector<int>& titleRanks = {}) {
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i)
        if (keep(i))
            candidates.push_back({i, recentOf(i), items[i].order, 0, titleRanks.empty() ? 0 : titleRanks[size_t(i)]});
    return candidates;
}

// The title order of cached candidates.
inline int byTitleRank(const Candidate& a, const Candidate& b) { return a.titleRank - b.titleRank; }

// Recent position by item index, from the indices of each id (`indicesOf(id)`).
template <typename IndicesOf>
std::vector<qsizetype> recentByIndex(qsizetype itemCount, const QStringList& recentIDs, IndicesOf indicesOf) {
    std::vector<qsizetype> recent(size_t(itemCount), -1);
    for (qsizetype r = 0; r < recentIDs.size(); ++r)
        for (qsizetype i : indicesOf(recentIDs[r]))
            if (recent[size_t(i)] < 0) recent[size_t(i)] = r;
    return recent;
}

template <typename Item>
QList<Item> itemsOf(const QList<Item>& items, const std::vector<Candidate>& candidates) {
    QList<Item> result;
    result.reserve(qsizetype(candidates.size()));
    for (const Candidate& c : candidates) result.append(items[c.index]);
    return result;
}

// Points of a lowercased title (cached form): 150 when it begins with the needle, 50 when it holds it elsewhere.
int titlePoints(QStringView lowerTitle, QStringView needle);
// Points less the recent position, or less n + 10 when not recent.
qint64 finalScore(qint64 points, qsizetype recent, qsizetype recentCount);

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

// Whether `needle` (not empty) occurs in `haystack`, code unit by code unit: QStringView::contains
// with a faster scan for the short needles that people type.
bool containsText(QStringView haystack, QStringView needle);

// The lowercased texts of one field of a library, with a filter: the character pairs and triples
// of each text, hashed into bits and stored bit by bit across the texts. A needle holding a pair
// or triple that a text lacks cannot be in it, so most texts that cannot match are passed over
// without a substring search.
class TextIndex {
public:
    TextIndex() = default;
    explicit TextIndex(const QStringList& texts);

    // The texts that may hold `needle`, one bit per text.
    class Matches {
    public:
        bool mayContain(qsizetype text) const { return m_words[size_t(text) / 64] >> (size_t(text) % 64) & 1; }

    private:
        friend class TextIndex;
        std::vector<quint64> m_words;
    };
    Matches filter(QStringView needle) const;

    bool contains(const Matches& matches, qsizetype text, QStringView needle) const {
        return matches.mayContain(text) && containsText(m_lower[size_t(text)], needle);
    }

private:
    static constexpr quint32 kBits = 4096;
    std::vector<QString> m_lower;
    size_t m_words = 0;         // words per bit row
    std::vector<quint64> m_rows; // kBits rows of m_words words
};

// Each title's rank in the locale's case-insensitive order; titles that compare equal share one.
std::vector<int> titleRanks(const QStringList& titles, const QCollator& collator);

// Search data derived from one library list, rebuilt when the list or the locale changes. The
// list is recognised by its shared data (a copy is kept, so that data cannot be reused while it
// is cached), or failing that by equal contents.
template <typename Items, typename Index>
class LibraryCache {
public:
    std::shared_ptr<const Index> get(const Items& items, const std::function<Index(const Items&)>& build) {
        std::lock_guard lock(m_mutex);
        const QLocale locale;
        if (!m_index || m_locale != locale || !(m_items.isSharedWith(items) || m_items == items)) {
            m_index = std::make_shared<const Index>(build(items));
            m_items = items;
            m_locale = locale;
        }
        return m_index;
    }

private:
    std::mutex m_mutex;
    Items m_items;
    QLocale m_locale;
    std::shared_ptr<const Index> m_index;
};

} // namespace SearchRanking
