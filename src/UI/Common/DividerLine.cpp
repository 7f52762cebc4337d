/*
 * Holds a widget to one pixel in thickness while it stretches along its orientation, and paints it
 * in two layers, the primary role's colour first and white at the given opacity over it.
 */
#include "UI/Common/DividerLine.h"

#include <QPainter>

DividerLine::DividerLine(qreal whiteOpacity, QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), m_whiteOpacity(whiteOpacity) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void DividerLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The separator colour of the palette, then the white overlay.
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::primary, 0.12));
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::white, m_whiteOpacity));
}
