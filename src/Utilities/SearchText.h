#pragma once

#include <QString>
#include <QStringView>

// A field as the rankers search it: its lowercased text (the Unicode default mapping, the same
// for every locale). A field of ASCII only is searched as written and lowered while it is read,
// which gives the same text without a copy; any other field is lowered once with
// QString::toLower(). The static forms take such a text and whether it is the ASCII field as
// written (true) or a lowered one (false).
class SearchText {
public:
    SearchText() = default;
    explicit SearchText(const QString& field);
    // A needle: a text already lowercased, used as it is.
    static SearchText needle(const QString& lowered);

    bool isAscii() const { return m_ascii; }
    // The text the static forms take.
    QStringView searched() const { return m_ascii ? QStringView(m_source) : QStringView(m_lowered); }

    // Whether the lowered text begins with, or holds, `needle`: a lowercased text, not empty.
    bool startsWith(const SearchText& needle) const { return startsWith(searched(), m_ascii, needle); }
    bool contains(const SearchText& needle) const { return contains(searched(), m_ascii, needle); }
    static bool startsWith(QStringView text, bool ascii, const SearchText& needle);
    static bool contains(QStringView text, bool ascii, const SearchText& needle);

    static bool isAscii(QStringView text);
    // Whether `needle` occurs in `text`, code unit by code unit (QStringView::contains, faster
    // for the short needles that people type).
    static bool containsUnits(QStringView text, QStringView needle);

    // Calls visit(hash) for each pair and each triple of consecutive code units of the lowered
    // text (a triple's hash has its top bit set).
    template <typename Visit>
    static void forEachGram(QStringView text, bool ascii, Visit visit) {
        const char16_t* s = text.utf16();
        const qsizetype n = text.size();
        const auto unit = [&](qsizetype i) -> quint64 { return ascii ? asciiLower(s[i]) : s[i]; };
        if (n < 2) return;
        quint64 previous = unit(0), current = unit(1);
        for (qsizetype i = 1; i < n; ++i) {
            const quint64 pair = (previous << 16) | current;
            visit(pair);
            if (i + 1 < n) {
                const quint64 next = unit(i + 1);
                visit((quint64(1) << 63) | (pair << 16) | next);
                previous = current;
                current = next;
            }
        }
    }
    template <typename Visit>
    void forEachGram(Visit visit) const {
        forEachGram(searched(), m_ascii, visit);
    }

    static char16_t asciiLower(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit; }

private:
    QString m_source;
    QString m_lowered; // null when the field is ASCII
    bool m_ascii = true;
};
