#include "UI/Common/DividerLine.h"

#include <QPainter>

DividerLine::DividerLine(qreal whiteOpacity, QWidget* parent) : QWidget(parent), m_whiteOpacity(whiteOpacity) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DividerLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The separator colour of the palette, then the white overlay.
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::primary, 0.12));
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::white, m_whiteOpacity));
}
