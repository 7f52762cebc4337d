/*
 * Builds case-insensitive collators and the keys that stand in for them. Key takes the folded form
 * for the C locale and the collator's own sort key otherwise, so keys made from different
 * collators must not be mixed.
 */
#include "Utilities/TitleOrder.h"

namespace TitleOrder {

QCollator collator(const QLocale& locale) {
    QCollator result{locale};
    result.setCaseSensitivity(Qt::CaseInsensitive);
    return result;
}

const QCollator& threadCollator(const QLocale& locale) {
    thread_local std::optional<QCollator> made;
    // Asking for another locale replaces this thread's collator and ends the life of the one
    // returned before.
    if (!made || made->locale() != locale) made.emplace(collator(locale));
    return *made;
}

bool foldsTitles(const QCollator& collator) { return collator.locale().language() == QLocale::C; }

Key::Key(const QCollator& collator, bool folds, const QString& title) {
    if (folds) m_key = foldedKey(title);
    else m_key = collator.sortKey(title);
}

QString foldedKey(const QString& title) {
    QString key(title.size(), Qt::Uninitialized);
    foldInto(title, reinterpret_cast<char16_t*>(key.data()));
    return key;
}

// Writes exactly one unit for each unit read, which lets callers size the buffer from the title.
// For example, U+00C4 becomes U+00E4 in the same place.
void foldInto(QStringView title, char16_t* to) {
    const qsizetype size = title.size();
    const char16_t* from = title.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = from[i];
        if (unit < 0x80) {
            to[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(from[i + 1])) {
            // Folding keeps a character outside the basic plane there.
            const char32_t folded = QChar::toCaseFolded(QChar::surrogateToUcs4(unit, from[i + 1]));
            to[i] = QChar::highSurrogate(folded);
            to[++i] = QChar::lowSurrogate(folded);
        } else if (QChar::isSurrogate(unit)) {
            to[i] = unit;
        } else {
            to[i] = char16_t(QChar::toCaseFolded(char32_t(unit)));
        }
    }
}

} // namespace TitleOrder
