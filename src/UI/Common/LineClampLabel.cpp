/*
 * Breaks the text into lines once per text, width and font, then answers size questions and paints
 * from that one stored layout. lineCount(), isElided(), heightForWidth() and paintEvent() all go
 * through measure(), which keeps the last width, its result and the QTextLayout in mutable
 * members. A new text or a font change sets the stored width to -1, which no real width equals, so
 * the next call lays out again. A new tint only repaints, since colour moves no line.
 */
#include "UI/Common/LineClampLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {
QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Leading edge of the view, also for a right-to-left text (as the one-line labels beside it).
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    return option;
}
} // namespace

LineClampLabel::LineClampLabel(const QFont& font, Theme::Tint tint, int maxLines, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_maxLines(std::max(1, maxLines)) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineClampLabel::setTextIfChanged(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    m_measuredWidth = -1;
    updateGeometry();
    update();
}

void LineClampLabel::setTint(Theme::Tint tint) {
    if (tint.role == m_tint.role && tint.opacity == m_tint.opacity) return;
    m_tint = tint;
    update();
}

void LineClampLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) m_measuredWidth = -1;
}

LineClampLabel::Lines LineClampLabel::measure(int width) const {
    // These early answers leave the cache alone, so m_layout may still be null or belong to an
    // earlier text. That is why paintEvent() tests the text, the width and the layout before it
    // draws.
    if (m_text.isEmpty() || width <= 0) return {m_text.isEmpty() ? 0 : 1, false};
    if (width == m_measuredWidth) return m_measured;
    // Laid out once per text and width, for the measure and for the paint.
    m_layout = std::make_unique<QTextLayout>(m_text, font());
    m_layout->setTextOption(wrapping());
    m_layout->beginLayout();
    Lines lines;
    qreal y = 0;
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The line just created proves that text remains beyond the limit. With m_maxLines 2 and
        // text enough for three lines, the third is created while count is 2: elided becomes true,
        // the line gets no position and is not counted, and the paint never reaches it.
        if (lines.count == m_maxLines) {
            lines.elided = true;
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines.count;
    }
    m_layout->endLayout();
    m_measuredWidth = width;
    m_measured = lines;
    return lines;
}

int LineClampLabel::lineCount(int width) const { return measure(width).count; }
bool LineClampLabel::isElided(int width) const { return measure(width).elided; }

int LineClampLabel::heightForWidth(int width) const {
    const QFontMetricsF metrics(font());
    // At least one line, so an empty label keeps its row height. With a font height of 14 and a
    // line spacing of 16, three lines give 14 + 2 * 16 = 46.
    const int lines = std::max(1, measure(width).count);
    return int(std::ceil(metrics.height() + (lines - 1) * metrics.lineSpacing()));
}

QSize LineClampLabel::sizeHint() const {
    // The layout gives the row's width; the hint asks only for one line's height.
    return QSize(200, QFontMetrics(font()).height());
}

QSize LineClampLabel::minimumSizeHint() const { return QSize(0, QFontMetrics(font()).height()); }

void LineClampLabel::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty()) return;
    const int width = this->width();
    const Lines lines = measure(width);
    if (width <= 0 || !m_layout) return;
    QPainter painter(this);
    painter.setPen(Theme::color(palette(), m_tint));
    painter.setFont(font());
    for (int i = 0; i < lines.count; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (lines.elided && i == lines.count - 1) {
            // The rest of the text on one line, cut with an ellipsis.
            QString rest = m_text.mid(line.textStart());
            // The rest can run over several paragraphs, and it has to be a single line before it
            // is measured and cut.
            rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
            const QString cut = QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            painter.drawText(QRectF(0, line.y(), width, line.height()), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, cut);
        } else {
            line.draw(&painter, QPointF(0, 0));
        }
    }
}
