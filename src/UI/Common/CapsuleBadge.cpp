#include "UI/Common/CapsuleBadge.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

CapsuleBadge::CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent, qreal fillOpacity, qreal strokeOpacity)
    : ThemedLabel(text, Theme::TextStyle::caption2, {color}, QFont::DemiBold, parent), m_role(color),
      m_fillOpacity(fillOpacity), m_strokeOpacity(strokeOpacity) {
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

void CapsuleBadge::setFill(Theme::Tint fill) {
    m_fill = fill;
    update();
}

void CapsuleBadge::setPadding(int horizontal, int vertical) {
    m_padX = horizontal;
    m_padY = vertical;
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
    return QSize(textWidth() + 2 * m_padX + 1, metrics.height() + 2 * m_padY);
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = m_color ? *m_color : Theme::color(palette(), m_role);
    QColor fill = base;
    fill.setAlphaF(float(m_fillOpacity));
    if (m_fill) fill = Theme::color(parentWidget() ? parentWidget()->palette() : palette(), *m_fill);
    QColor stroke = base;
    stroke.setAlphaF(float(m_strokeOpacity));
    Theme::paintCapsule(painter, QRectF(rect()), fill, stroke);
    painter.setPen(m_color ? *m_color : palette().color(QPalette::WindowText));
    painter.setFont(font());
    const QRect inner = rect().adjusted(m_padX, 0, -m_padX, 0);
    QString shown = fullText().left(512);
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    painter.drawText(inner, Qt::AlignCenter, QFontMetrics(font()).elidedText(shown, Qt::ElideRight, inner.width() + 1));
}
