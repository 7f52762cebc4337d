/*
 * Keeps a string and a QTextDocument in step through edits from either side. show() carries a new
 * string into the document, and documentChanged() carries a reported edit into the string. Both
 * narrow the change to the stretch that differs and finish in replace(), which updates the string
 * and the CRLF index together. Position mapping depends on that index, so positions of the old
 * state must be converted before replace() runs.
 */
#include "UI/Editors/PlainTextBinding.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
constexpr char16_t blockBreak = 0x2029;

// What QTextCursor::insertText makes of one character of the text.
QChar documentChar(QChar c) {
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case 0x2029:
    case 0xFDD0: // Qt's frame marks
    case 0xFDD1: return QChar(blockBreak);
    default: return c;
    }
}

// Finds the CR of each CRLF and adds the offset: "a\r\nb" with offset 10 gives 11. A CR at the
// very end or before another character is not a pair.
std::vector<qsizetype> crlfPairs(const QString& text, qsizetype offset) {
    std::vector<qsizetype> pairs;
    for (qsizetype i = text.indexOf(u'\r'); i >= 0 && i + 1 < text.size(); i = text.indexOf(u'\r', i + 1))
        if (text[i + 1] == u'\n') pairs.push_back(offset + i);
    return pairs;
}

// characterCount() includes the final block break, so an empty document counts 1 and yields 0
// here.
int documentLength(const QTextDocument* document) { return std::max(0, document->characterCount() - 1); }

QString documentText(QTextDocument* document, int position, int length) {
    if (length <= 0) return {};
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    return cursor.selectedText(); // the document's own characters, U+2029 between blocks
}
} // namespace

// Starts from what the document already holds. Its breaks are read as LF, so there are no pairs
// yet and m_pairs stays empty.
PlainTextBinding::PlainTextBinding(QTextDocument* document) : m_document(document) {
    m_documentLength = documentLength(document);
    m_text = documentText(document, 0, m_documentLength);
    m_text.replace(QChar(blockBreak), u'\n');
}

qsizetype PlainTextBinding::pairsBefore(qsizetype textPosition) const {
    return std::lower_bound(m_pairs.begin(), m_pairs.end(), textPosition) - m_pairs.begin();
}

// In "a\r\nb" the pair is at 1, so text position 3 (the b) has one pair before it and maps to 2.
// Position 2, between CR and LF, maps to 1, the break itself.
int PlainTextBinding::toDocument(qsizetype textPosition) const {
    textPosition = std::clamp<qsizetype>(textPosition, 0, m_text.size());
    return int(textPosition - pairsBefore(textPosition));
}

qsizetype PlainTextBinding::toText(int documentPosition) const {
    // Pair k shows at document position m_pairs[k] - k; count the pairs that show before it.
    qsizetype low = 0, high = qsizetype(m_pairs.size());
    // Two pairs lie at least two units apart, so m_pairs[k] - k rises with k and can be searched
    // by halving. In "a\r\nb", document position 2 has one pair before it and gives text position
    // 3.
    while (low < high) {
        const qsizetype mid = (low + high) / 2;
        if (m_pairs[size_t(mid)] - mid < documentPosition) low = mid + 1;
        else high = mid;
    }
    return std::min<qsizetype>(documentPosition + low, m_text.size());
}

// Renders a stretch of the text as the document would hold it, so that it can be compared with
// selectedText() character by character. A pair takes two units of the text and gives one break.
QString PlainTextBinding::documentForm(qsizetype from, qsizetype to) const {
    QString form;
    form.reserve(to - from);
    auto pair = std::lower_bound(m_pairs.begin(), m_pairs.end(), from);
    for (qsizetype i = from; i < to; ++i) {
        if (pair != m_pairs.end() && *pair == i) {
            form.append(QChar(blockBreak));
            ++i;
            ++pair;
            continue;
        }
        form.append(documentChar(m_text[i]));
    }
    return form;
}

// Drops the pairs inside the stretch, shifts the later ones and adds those of the replacement.
// Putting "x" for the first three units of "a\r\nb\r\nc" has a delta of -2, so pairs {1, 4} become
// {2}. pairsFromReplacement is false for typed text: an LF typed behind a lone CR is a second
// break in the document and must not be indexed as a pair.
void PlainTextBinding::replace(qsizetype from, qsizetype to, const QString& replacement, bool pairsFromReplacement) {
    const qsizetype delta = replacement.size() - (to - from);
    const auto first = std::lower_bound(m_pairs.begin(), m_pairs.end(), from);
    const auto last = std::lower_bound(first, m_pairs.end(), to);
    std::vector<qsizetype> added = pairsFromReplacement ? crlfPairs(replacement, from) : std::vector<qsizetype>{};
    for (auto it = last; it != m_pairs.end(); ++it) *it += delta;
    const auto at = m_pairs.erase(first, last);
    m_pairs.insert(at, added.begin(), added.end());
    m_text.replace(from, to - from, replacement);
}

bool PlainTextBinding::documentChanged(int position, int removed, int added) {
    const int oldLength = m_documentLength;
    // Updated even for show()'s own edits, because the next report is measured against this
    // length.
    m_documentLength = documentLength(m_document);
    if (m_showing) return false;
    // Taken out whether or not it matches, so an expected insertion applies to one report and
    // cannot claim a later one.
    std::optional<QString> expected = std::exchange(m_expected, std::nullopt);
    // A change that reaches the end counts the document's final block break in both numbers.
    if (position + removed > oldLength) {
        // With 3 characters in the document, a report of 4 removed and 6 added at position 0 has
        // an excess of 1 and becomes 3 and 5.
        const int excess = position + removed - oldLength;
        removed -= excess;
        added -= excess;
    }
    if (position < 0 || removed < 0 || added < 0 || oldLength - removed + added != m_documentLength) {
        position = 0; // a report we cannot place: compare everything
        removed = oldLength;
        added = m_documentLength;
    }
    const QString fresh = documentText(m_document, position, added);
    qsizetype from = toText(position);
    qsizetype to = toText(position + removed);
    // Collapsing CRLF can only shorten the text, so an expected text shorter than the inserted
    // stretch cannot match.
    if (expected && expected->size() >= fresh.size()) {
        // What insertText makes of it: CRLF pairs into one break.
        QString form;
        form.reserve(expected->size());
        for (qsizetype i = 0; i < expected->size(); ++i) {
            if (expected->at(i) == u'\r' && i + 1 < expected->size() && expected->at(i + 1) == u'\n') ++i;
            form.append(documentChar(expected->at(i)));
        }
        if (form == fresh) {
            // The document shows just what the expected text turns into, so the text takes it with
            // its own line endings and indexes its pairs.
            replace(from, to, *expected, true);
            return true;
        }
    }
    // Only the stretch that really differs is rewritten, so the line endings around it stay.
    const QString old = documentForm(from, to);
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < fresh.size() && old[prefix] == fresh[prefix]) ++prefix;
    qsizetype suffix = 0;
    // Stops short of the prefix so the two never overlap. For "aa" turned into "aaa" the prefix is
    // 2 and the suffix 0, leaving one inserted "a".
    while (suffix < old.size() - prefix && suffix < fresh.size() - prefix &&
           old[old.size() - 1 - suffix] == fresh[fresh.size() - 1 - suffix])
        ++suffix;
    if (prefix == old.size() && prefix == fresh.size()) return false;
    // m_pairs still describes the old text here, so old document positions convert correctly.
    from = toText(position + int(prefix));
    to = toText(position + int(old.size() - suffix));
    QString replacement = fresh.mid(prefix, fresh.size() - prefix - suffix);
    replacement.replace(QChar(blockBreak), u'\n');
    replace(from, to, replacement, false);
    return true;
}

bool PlainTextBinding::show(const QString& text) {
    if (text == m_text) return false;
    const qsizetype oldSize = m_text.size();
    const qsizetype newSize = text.size();
    qsizetype prefix = 0;
    const qsizetype shorter = std::min(oldSize, newSize);
    while (prefix < shorter && m_text[prefix] == text[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && m_text[oldSize - 1 - suffix] == text[newSize - 1 - suffix]) ++suffix;
    // Never cut a CRLF in two, of the old text or of the new one.
    const auto splitsPair = [](const QString& s, qsizetype at) { return at > 0 && at < s.size() && s[at - 1] == u'\r' && s[at] == u'\n'; };
    // For old "a\r\nb" and new "a\rb" the common prefix is 2, between the CR and LF of the old
    // text. Stepping back to 1 replaces the whole pair by the lone CR. The suffix is corrected
    // likewise; neither count can fall below zero, as a split is only found where it is positive.
    if (splitsPair(m_text, prefix) || splitsPair(text, prefix)) --prefix;
    if (splitsPair(m_text, oldSize - suffix) || splitsPair(text, newSize - suffix)) --suffix;
    const qsizetype oldEnd = oldSize - suffix;
    const QString middle = text.mid(prefix, newSize - suffix - prefix);

    QTextCursor cursor(m_document);
    cursor.setPosition(toDocument(prefix));
    cursor.setPosition(toDocument(oldEnd), QTextCursor::KeepAnchor);
    // Stays set until the edit block has ended, because the document reports the change then and
    // documentChanged() must not apply it a second time.
    m_showing = true;
    cursor.beginEditBlock(); // one step to undo
    if (middle.isEmpty()) cursor.removeSelectedText();
    else cursor.insertText(middle);
    cursor.endEditBlock();
    m_showing = false;
    m_documentLength = documentLength(m_document);
    replace(prefix, oldEnd, middle, true);
    return true;
}
