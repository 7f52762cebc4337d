#include "Utilities/SearchText.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
bool onlyAscii(QStringView text) {
    const char16_t* units = text.utf16();
    char16_t any = 0;
    for (qsizetype i = 0; i < text.size(); ++i) any |= units[i];
    return any < 0x80;
}

// Whether `needle` (not empty) occurs in `haystack`, code unit by code unit; with Fold, in the
// haystack lowered as ASCII. Eight positions at a time: those whose first and last code units
// match are compared whole.
template <bool Fold>
bool scan(QStringView haystack, QStringView needle) {
    const qsizetype m = needle.size(), n = haystack.size();
    if (m > n) return false;
    const char16_t* h = haystack.utf16();
    const char16_t* w = needle.utf16();
    const auto same = [&](const char16_t* at) {
        for (qsizetype k = 0; k < m; ++k)
            if ((Fold ? SearchText::asciiLower(at[k]) : at[k]) != w[k]) return false;
        return true;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(short(w[0]));
    const __m128i last = _mm_set1_epi16(short(w[m - 1]));
    const auto load = [](const char16_t* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if constexpr (!Fold) return v;
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(short(u'A' - 1))),
                                            _mm_cmplt_epi16(v, _mm_set1_epi16(short(u'Z' + 1))));
        return _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(0x20)));
    };
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = load(h + i), b = load(h + i + m - 1);
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last))));
        while (mask) {
            const int bitIndex = __builtin_ctz(mask);
            if (same(h + i + bitIndex / 2)) return true;
            mask &= ~(3u << bitIndex);
        }
    }
#endif
    for (; i + m <= n; ++i)
        if (same(h + i)) return true;
    return false;
}
} // namespace

SearchText::SearchText(const QString& field) : m_source(field), m_ascii(onlyAscii(field)) {
    if (!m_ascii) m_lowered = field.toLower();
}

SearchText SearchText::needle(const QString& lowered) {
    SearchText needle;
    needle.m_source = lowered;
    needle.m_ascii = onlyAscii(lowered);
    if (!needle.m_ascii) needle.m_lowered = lowered;
    return needle;
}

bool SearchText::containsUnits(QStringView haystack, QStringView needle) {
    return needle.isEmpty() || scan<false>(haystack, needle);
}

bool SearchText::startsWith(const SearchText& needle) const {
    const QStringView w = needle.lowered(), t = lowered();
    if (t.size() < w.size()) return false;
    if (!m_ascii) return std::memcmp(t.utf16(), w.utf16(), size_t(w.size()) * sizeof(char16_t)) == 0;
    if (!needle.m_ascii) return false;
    for (qsizetype k = 0; k < w.size(); ++k)
        if (asciiLower(t[k].unicode()) != w[k]) return false;
    return true;
}

bool SearchText::contains(const SearchText& needle) const {
    const QStringView w = needle.lowered();
    if (w.isEmpty()) return true;
    if (!m_ascii) return scan<false>(m_lowered, w);
    // Lowered ASCII holds no other character.
    return needle.m_ascii && scan<true>(m_source, w);
}
