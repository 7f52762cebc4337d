/*
 * Sizes a label to its text and paints it on a capsule, eliding what doesn't fit. The colour comes
 * from a theme role, or from an explicit colour that wins until a role is set again. The fill
 * follows that colour unless a fill tint replaces it. Setters that change the size call
 * updateGeometry() so that layouts ask for the hint again; those that change colours only repaint.
 */
#include "UI/Common/CapsuleBadge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CapsuleBadge::CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent, qreal fillOpacity, qreal strokeOpacity)
    : CapsuleBadge(text, color, Metrics{}, parent, fillOpacity) {
    // The delegated constructor has set this to 0, and a delegating constructor can't initialise
    // members itself.
    m_strokeOpacity = strokeOpacity;
}

CapsuleBadge::CapsuleBadge(const QString& text, Theme::Role color, Metrics metrics, QWidget* parent, qreal fillOpacity)
    : ThemedLabel(text, metrics.style, {color}, QFont::DemiBold, parent), m_role(color), m_metrics(metrics),
      m_fillOpacity(fillOpacity), m_strokeOpacity(0.0) {
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleBadge::setColor(const QColor& color) {
    m_color = color;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    update();
}

void CapsuleBadge::setRole(Theme::Role color) {
    // The same role still has work to do when an explicit colour is in force: that colour must be
    // dropped.
    if (color == m_role && !m_color) return;
    m_role = color;
    m_color.reset();
    setTint({color});
    update();
}

void CapsuleBadge::setFill(Theme::Tint fill) {
    m_fill = fill;
    update();
}

void CapsuleBadge::setPadding(int horizontal, int vertical) {
    m_metrics.padX = horizontal;
    m_metrics.padY = vertical;
    updateGeometry();
}

void CapsuleBadge::setMaximumTextWidth(int width) {
    m_maxTextWidth = width;
    updateGeometry();
}

int CapsuleBadge::textWidth() const {
    // A long name is measured by its head only: it is cut to the maximum anyway.
    const QString shown = fullText().left(512);
    return std::min(QFontMetrics(font()).horizontalAdvance(shown), m_maxTextWidth);
}

QSize CapsuleBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    // A text 50 wide with padX 7 gives 65. At that width painting leaves 51 inside and lets
    // elision use 52, so rounding doesn't cut a text that fits.
    return QSize(textWidth() + 2 * m_metrics.padX + 1, metrics.height() + 2 * m_metrics.padY);
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = m_color ? *m_color : Theme::color(palette(), m_role);
    QColor fill = base;
    fill.setAlphaF(float(m_fillOpacity));
    // Resolved against the parent's palette, because setColor() writes the text colour into this
    // widget's own.
    if (m_fill) fill = Theme::color(parentWidget() ? parentWidget()->palette() : palette(), *m_fill);
    QColor stroke = base;
    stroke.setAlphaF(float(m_strokeOpacity));
    Theme::paintCapsule(painter, QRectF(rect()), fill, stroke);
    painter.setPen(m_color ? *m_color : palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect inner = rect().adjusted(m_metrics.padX, 0, -m_metrics.padX, 0);
    QString shown = fullText().left(512);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(inner, Qt::AlignCenter, QFontMetrics(font()).elidedText(shown, Qt::ElideRight, inner.width() + 1));
}
