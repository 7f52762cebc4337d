#include "Utilities/SearchRanking.h"

#include "Utilities/TitleOrder.h"

#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace SearchRanking {

QString needle(const QString& query) {
    // trimmed() removes exactly the Unicode white space and line breaks; toLower() is the
    // locale-independent default mapping (full mappings included, so İ becomes i and a dot).
    return query.trimmed().toLower();
}

QCollator titleCollator() { return TitleOrder::collator(); }

QHash<QString, qsizetype> recentPositions(const QStringList& recentIDs) {
    QHash<QString, qsizetype> positions;
    positions.reserve(recentIDs.size());
    for (qsizetype i = 0; i < recentIDs.size(); ++i)
        if (!positions.contains(recentIDs[i])) positions.insert(recentIDs[i], i);
    return positions;
}

int titlePoints(QStringView lowerTitle, QStringView needle) {
    if (lowerTitle.size() >= needle.size() &&
        std::memcmp(lowerTitle.utf16(), needle.utf16(), size_t(needle.size()) * sizeof(char16_t)) == 0)
        return 150;
    return containsText(lowerTitle, needle) ? 50 : 0;
}

qint64 finalScore(qint64 points, qsizetype recent, qsizetype recentCount) {
    return points - (recent >= 0 ? qint64(recent) : qint64(recentCount) + 10);
}

namespace {
// The filter bit of each pair and triple of code units (a triple is told apart by its top bit).
template <typename Visit>
void forEachGramBit(QStringView text, quint32 bits, Visit visit) {
    const char16_t* s = text.utf16();
    const auto bitOf = [bits](quint64 gram) { return quint32(((gram * 0x9E3779B97F4A7C15ull) >> 40) % bits); };
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const quint64 pair = (quint64(s[i]) << 16) | s[i + 1];
        visit(bitOf(pair));
        if (i + 2 < text.size()) visit(bitOf((quint64(1) << 63) | (pair << 16) | s[i + 2]));
    }
}
} // namespace

static inline bool sameUnits(const char16_t* a, const char16_t* b, qsizetype m) {
    for (qsizetype k = 0; k < m; ++k)
        if (a[k] != b[k]) return false;
    return true;
}

bool containsText(QStringView haystack, QStringView needle) {
    const qsizetype m = needle.size(), n = haystack.size();
    if (m == 0) return true;
    if (m > n) return false;
    const char16_t* h = haystack.utf16();
    const char16_t* w = needle.utf16();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight positions at a time: those whose first and last code units match are compared whole.
    const __m128i first = _mm_set1_epi16(short(w[0]));
    const __m128i last = _mm_set1_epi16(short(w[m - 1]));
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitIndex = __builtin_ctz(mask);
            if (sameUnits(h + i + bitIndex / 2, w, m)) return true;
            mask &= ~(3u << bitIndex);
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (h[i] == w[0] && sameUnits(h + i, w, m)) return true;
    return false;
}

TextIndex::TextIndex(const QStringList& texts) : m_words((size_t(texts.size()) + 63) / 64) {
    m_lower.reserve(size_t(texts.size()));
    m_rows.assign(kBits * m_words, 0);
    for (qsizetype t = 0; t < texts.size(); ++t) {
        m_lower.push_back(texts[t].toLower());
        forEachGramBit(m_lower.back(), kBits, [&](quint32 b) {
            m_rows[b * m_words + size_t(t) / 64] |= quint64(1) << (size_t(t) % 64);
        });
    }
}

TextIndex::Matches TextIndex::filter(QStringView needle) const {
    Matches matches;
    matches.m_words.assign(m_words, ~quint64(0));
    std::vector<quint32> bits;
    forEachGramBit(needle, kBits, [&](quint32 b) { bits.push_back(b); });
    std::sort(bits.begin(), bits.end());
    bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
    for (quint32 b : bits) {
        const quint64* row = m_rows.data() + b * m_words;
        for (size_t w = 0; w < m_words; ++w) matches.m_words[w] &= row[w];
    }
    return matches;
}

std::vector<int> titleRanks(const QStringList& titles, const QCollator& collator) {
    const TitleOrder::Keys keys(collator, titles.size(), [&](qsizetype i) -> const QString& { return titles[i]; });
    std::vector<qsizetype> sorted(size_t(titles.size()));
    std::iota(sorted.begin(), sorted.end(), 0);
    std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) { return keys.compare(a, b) < 0; });
    std::vector<int> ranks(size_t(titles.size()));
    int rank = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && keys.compare(sorted[i - 1], sorted[i]) != 0) ++rank;
        ranks[size_t(sorted[i])] = rank;
    }
    return ranks;
}

} // namespace SearchRanking
