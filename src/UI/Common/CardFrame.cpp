#include "UI/Common/CardFrame.h"

#include <QPainter>

CardFrame::CardFrame(Style style, QWidget* parent) : QWidget(parent), m_style(style) {
    setAttribute(Qt::WA_StyledBackground, false);
    if (m_style.shadowMargin > 0)
        setContentsMargins(m_style.shadowMargin, m_style.shadowMargin, m_style.shadowMargin, m_style.shadowMargin);
}

void CardFrame::setStyle(const Style& style) {
    m_style = style;
    update();
}

QRectF CardFrame::cardRect() const {
    const qreal m = m_style.shadowMargin;
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

void CardFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF card = cardRect();
    Theme::paintShadow(painter, card, m_style.radius, Theme::color(palette(), m_style.shadow), m_style.shadowBlur,
                       m_style.shadowOffset);
    const QColor fill = m_style.material ? Theme::material(palette(), *m_style.material, Theme::isTranslucent(this))
                                         : Theme::color(palette(), m_style.fill);
    Theme::paintCard(painter, card, m_style.radius, fill, Theme::color(palette(), m_style.stroke));
}
