#include "UI/Common/PreviewText.h"

#include <QTextBoundaryFinder>

namespace {
// The end of the `count`th grapheme of `text`, or -1 when it does not end before the end of the
// text (a boundary at the very end of a cut text may not be one of the whole text).
qsizetype endOfGrapheme(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (at >= text.size()) return -1;
        if (++seen == count) return at;
    }
    return -1;
}
} // namespace

namespace PreviewText {

QString of(const QString& text) {
    // Only a prefix is examined, so a body of a megabyte costs what a short one does: boundaries
    // inside a prefix are those of the whole text (grapheme rules never look ahead of the next
    // character), and the prefix grows until it decides.
    for (qsizetype length = 1024;; length *= 4) {
        const bool whole = length >= text.size();
        QString prefix = whole ? text : text.left(length);
        prefix.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const qsizetype tooLong = endOfGrapheme(prefix, longest);
        if (tooLong >= 0) return prefix.left(endOfGrapheme(prefix, kept)) + QStringLiteral("...");
        if (whole) return prefix;
    }
}

} // namespace PreviewText
