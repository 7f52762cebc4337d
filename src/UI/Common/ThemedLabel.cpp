/*
 * Keeps the whole text apart from what the label displays. updateShownText() derives the displayed
 * string from m_fullText: it takes a head of it, then elides that to one line or fits it to the
 * line limit. A new text or font runs this again, and so does a new width on a limited label,
 * since the width decides where the text is cut. Colour goes its own way: applyTint() writes the
 * resolved tint into the label's palette.
 */
#include "UI/Common/ThemedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

QString plainTextToolTip(const QString& text) {
    if (text.isEmpty()) return QString();
    // A tool tip shows at most this much of a longer text.
    constexpr qsizetype longest = 1000;
    QString shown = text.left(longest);
    if (shown.size() < text.size()) {
        // Cutting at a fixed count can split a surrogate pair; the orphaned half is dropped so
        // that no broken character stands before the ellipsis.
        if (shown.back().isHighSurrogate()) shown.chop(1);
        shown += QChar(0x2026);
    }
    // Qt renders a tool tip that looks like markup as rich text: such data is escaped into a
    // paragraph that keeps its breaks.
    if (!Qt::mightBeRichText(shown)) return shown;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

ThemedLabel::ThemedLabel(const QString& text, Theme::TextStyle style, Theme::Tint tint, int weight, QWidget* parent)
    : ThemedLabel(text, Theme::font(style, weight), tint, parent) {}

ThemedLabel::ThemedLabel(const QString& text, const QFont& font, Theme::Tint tint, QWidget* parent)
    : QLabel(parent), m_tint(tint), m_fullText(text) {
    setTextFormat(Qt::PlainText);
    setFont(font);
    // Shown whole at first, as neither limit is set yet.
    QLabel::setText(text);
    applyTint();
}

void ThemedLabel::setTint(Theme::Tint tint) {
    if (tint.role == m_tint.role && tint.opacity == m_tint.opacity) return;
    m_tint = tint;
    applyTint();
}

void ThemedLabel::setSingleLine(Qt::TextElideMode mode) {
    m_singleLine = true;
    m_elide = mode;
    setWordWrap(false);
    // The layout disregards the hinted width, so a long text cannot push its container wider; the
    // label elides to the width it is given.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    updateShownText();
}

void ThemedLabel::setLineLimit(int lines) {
    // This also leaves single-line mode, which updateShownText() checks before the line limit.
    setMaximumLines(lines);
    m_lineLimit = lines;
    updateShownText();
}

void ThemedLabel::setMaximumLines(int lines) {
    m_singleLine = false;
    setWordWrap(true);
    // Taken from the font at the time of the call, so set the font first. Three lines with a
    // spacing of 14 give 3 * 14 + 2 = 44.
    setMaximumHeight(QFontMetrics(font()).lineSpacing() * lines + 2);
}

void ThemedLabel::setTextIfChanged(const QString& text) {
    // Compared with the whole text, since text() may hold the elided form.
    if (text == m_fullText) return;
    m_fullText = text;
    updateShownText();
}

QSize ThemedLabel::minimumSizeHint() const {
    if (!m_singleLine) return QLabel::minimumSizeHint();
    return QSize(0, QFontMetrics(font()).height());
}

QSize ThemedLabel::sizeHint() const {
    if (!m_singleLine) return QLabel::sizeHint();
    const QFontMetrics metrics(font());
    // Measures the head and not the elided text; otherwise a label once narrowed would keep asking
    // for its narrow width.
    return QSize(metrics.horizontalAdvance(shownHead()) + 2, metrics.height());
}

void ThemedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new parent can bring another palette to resolve the tint against. m_applying stops the
    // recursion, because setPalette() in applyTint() sends a PaletteChange back here.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) && !m_applying) applyTint();
    if (event->type() == QEvent::FontChange) updateShownText();
}

void ThemedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Wrapping depends on the width alone, so a line-limited label skips a change of height, which
    // its own new text may have caused.
    if (m_singleLine || (m_lineLimit > 0 && event->size().width() != event->oldSize().width())) updateShownText();
}

void ThemedLabel::applyTint() {
    // Resolved against the parent's palette: our own carries the tint we set.
    const QPalette source = parentWidget() ? parentWidget()->palette() : QPalette();
    QPalette own = palette();
    const QColor c = Theme::color(source, m_tint);
    if (own.color(QPalette::WindowText) == c && own.color(QPalette::Text) == c) return;
    m_applying = true;
    own.setColor(QPalette::WindowText, c);
    own.setColor(QPalette::Text, c);
    setPalette(own);
    m_applying = false;
}

// One line keeps at most 1024 characters, a line limit of 3 keeps 1200, and -1 means no limit.
QString ThemedLabel::shownHead() const {
    // A few hundred characters fill any line of the panel; laying out a megabyte would not.
    const qsizetype limit = m_singleLine ? 1024 : m_lineLimit > 0 ? 400 * m_lineLimit : -1;
    if (limit < 0 || m_fullText.size() <= limit) return m_fullText;
    QString head = m_fullText.left(limit);
    if (head.back().isHighSurrogate()) head.chop(1);
    return head;
}

QString ThemedLabel::fitLines(const QString& text, bool cut) const {
    // The lines as they wrap at this width (a word longer than a line is broken), the last one
    // cut with an ellipsis when more would follow.
    QString flowing = text;
    // QTextLayout breaks at a line separator, not at a newline. One character replaces one, so
    // positions in `flowing` also hold in `text`.
    flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int lineWidth = std::max(1, width() - 2);
    const QFontMetrics metrics(font());
    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < m_lineLimit) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(lineWidth);
        const qsizetype end = line.textStart() + line.textLength();
        // `cut` matters when the head fits exactly: more text exists beyond it, so the last line
        // still needs its ellipsis.
        if (lines.size() == m_lineLimit - 1 && (end < flowing.size() || cut)) {
            QString rest = text.mid(line.textStart());
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            QString last = metrics.elidedText(rest, Qt::ElideRight, lineWidth);
            // elidedText() adds nothing to a text that fits, so the ellipsis is appended here and
            // a second pass keeps the result within the line.
            if (!last.endsWith(QChar(0x2026))) last = metrics.elidedText(last + QStringLiteral(" \u2026"), Qt::ElideRight, lineWidth);
            lines.append(last);
            break;
        }
        // Taken from `text` with its own newlines; trailing ones are dropped because join() puts
        // the breaks back.
        QString piece = text.mid(line.textStart(), line.textLength());
        while (piece.endsWith(QLatin1Char('\n'))) piece.chop(1);
        lines.append(piece);
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

void ThemedLabel::updateShownText() {
    QString shown = shownHead();
    const bool cut = shown.size() < m_fullText.size();
    if (m_singleLine) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (width() > 0) shown = QFontMetrics(font()).elidedText(shown, m_elide, width());
        // A text with a newline counts as elided even if it fits, as a space replaces the break;
        // the tool tip then shows the original.
        const bool elided = cut || shown != m_fullText;
        if (cut && !shown.endsWith(QChar(0x2026))) shown += QChar(0x2026);
        setToolTip(elided ? plainTextToolTip(m_fullText) : QString());
    } else if (m_lineLimit > 0 && width() > 0) {
        shown = fitLines(shown, cut);
    } else if (cut) {
        shown += QChar(0x2026);
    }
    // Goes to QLabel directly, so m_fullText keeps the whole text.
    if (text() != shown) QLabel::setText(shown);
    updateGeometry();
}
