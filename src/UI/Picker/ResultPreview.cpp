#include "UI/Picker/ResultPreview.h"

#include <QTextBoundaryFinder>

namespace {

// The ends of the first `count` characters of `text`, or -1 where the text has fewer.
// Breaks before the last code unit of `text` do not depend on what may follow it.
qsizetype endOfCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        position = finder.toNextBoundary();
        if (position < 0) return -1;
        ++seen;
    }
    return position;
}

QString withSpaces(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString ResultPreview::text(const QString& itemText) {
    // A window of the text wide enough for 111 characters in every ordinary case, so a long text
    // is not read whole; one whose characters are longer than that (runs of combining marks) is.
    constexpr qsizetype window = 2048;
    if (itemText.size() > window) {
        const QString head = withSpaces(itemText.left(window));
        const qsizetype cut = endOfCharacters(head, longestWhole + 1);
        if (cut >= 0 && cut < head.size()) return head.left(endOfCharacters(head, keptWhenCut)) + QStringLiteral("...");
    }
    const QString all = withSpaces(itemText);
    if (endOfCharacters(all, longestWhole + 1) < 0) return all;
    return all.left(endOfCharacters(all, keptWhenCut)) + QStringLiteral("...");
}
