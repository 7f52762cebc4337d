/*
 * Decides once per field how it is searched, then answers prefix and substring questions about it.
 * The constructor and needle() test for ASCII and fill m_lowered only for other text, so
 * searched() and the ASCII flag must be passed on together. startsWith() and contains() branch on
 * that flag: ASCII text is lowered during the comparison, other text is compared exactly.
 * Substring searches end in scan(), which filters blocks of positions where SSE2 is available and
 * tries the rest singly.
 */
#include "Utilities/SearchText.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
// Whether `needle` (not empty) occurs in `haystack`, code unit by code unit; with Fold, in the
// ASCII haystack lowered (the needle is lowercase). Eight positions at a time: those whose first
// and last code units match are compared whole.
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
    // With Fold a letter matches in either case: each unit is compared with both.
    const auto upper = [](char16_t unit) { return Fold && unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit; };
    const __m128i first = _mm_set1_epi16(short(w[0])), firstUpper = _mm_set1_epi16(short(upper(w[0])));
    const __m128i last = _mm_set1_epi16(short(w[m - 1])), lastUpper = _mm_set1_epi16(short(upper(w[m - 1])));
    const auto matching = [](__m128i v, __m128i lower, __m128i upperCase) {
        const __m128i equal = _mm_cmpeq_epi16(v, lower);
        return Fold ? _mm_or_si128(equal, _mm_cmpeq_epi16(v, upperCase)) : equal;
    };
    // The second load reads up to unit i + m + 6, so this bound keeps both loads inside the
    // haystack. With n = 20 and m = 3, blocks start at 0 and 8, and the loop below tries 16 and
    // 17.
    for (; i + m - 1 + 8 <= n; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(matching(a, first, firstUpper), matching(b, last, lastUpper))));
        while (mask) {
            // The byte mask holds two bits per code unit: a match at unit 3 sets bits 6 and 7, the
            // lowest set bit is 6, and 6 / 2 gives 3. Both bits are cleared afterwards, or the
            // same position would be tried again.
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

bool SearchText::isAscii(QStringView text) {
    const char16_t* units = text.utf16();
    char16_t any = 0;
    // The OR of all units stays below 0x80 exactly when each unit does; empty text counts as
    // ASCII.
    for (qsizetype i = 0; i < text.size(); ++i) any |= units[i];
    return any < 0x80;
}

SearchText::SearchText(const QString& field) : m_source(field), m_ascii(isAscii(field)) {
    if (!m_ascii) m_lowered = field.toLower();
}

SearchText SearchText::needle(const QString& lowered) {
    SearchText needle;
    needle.m_source = lowered;
    needle.m_ascii = isAscii(lowered);
    if (!needle.m_ascii) needle.m_lowered = lowered;
    return needle;
}

bool SearchText::containsUnits(QStringView text, QStringView needle) {
    return needle.isEmpty() || scan<false>(text, needle);
}

bool SearchText::startsWith(QStringView text, bool ascii, const SearchText& needle) {
    const QStringView w = needle.searched();
    if (text.size() < w.size()) return false;
    if (!ascii) return std::memcmp(text.utf16(), w.utf16(), size_t(w.size()) * sizeof(char16_t)) == 0;
    // Lowered ASCII text stays ASCII, so a needle with any other character cannot match.
    if (!needle.m_ascii) return false;
    for (qsizetype k = 0; k < w.size(); ++k)
        if (asciiLower(text[k].unicode()) != w[k]) return false;
    return true;
}

bool SearchText::contains(QStringView text, bool ascii, const SearchText& needle) {
    const QStringView w = needle.searched();
    if (w.isEmpty()) return true;
    if (!ascii) return scan<false>(text, w);
    // Lowered ASCII holds no other character.
    return needle.m_ascii && scan<true>(text, w);
}
