#include "UI/Common/CapsuleBadge.h"

#include <QFontMetrics>
#include <QPainter>

CapsuleBadge::CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent, qreal fillOpacity, qreal strokeOpacity)
    : CapsuleBadge(text, color, Metrics{}, parent, fillOpacity) {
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
    if (color == m_role && !m_color) return;
    m_role = color;
    m_color.reset();
    setTint({color});
    update();
}

QSize CapsuleBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * m_metrics.padX, metrics.height() + 2 * m_metrics.padY);
}

void CapsuleBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor base = m_color ? *m_color : Theme::color(palette(), m_role);
    QColor fill = base;
    fill.setAlphaF(float(m_fillOpacity));
    QColor stroke = base;
    stroke.setAlphaF(float(m_strokeOpacity));
    Theme::paintCapsule(painter, QRectF(rect()), fill, stroke);
    painter.setPen(base);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
