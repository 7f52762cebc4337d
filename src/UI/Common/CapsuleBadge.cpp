#include "UI/Common/CapsuleBadge.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int padX = 7;
constexpr int padY = 2;
} // namespace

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

QSize CapsuleBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY);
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
