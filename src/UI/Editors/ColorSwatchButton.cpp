/*
 * Draws a palette colour as a round button with optional rings for the chosen and focused states.
 * The chosen state is set from outside through setChosen(); a click does not change it here, so
 * the owner has to update the swatches after a pick.
 */
#include "UI/Editors/ColorSwatchButton.h"

#include "UI/Common/Theme.h"

#include <QPainter>

ColorSwatchButton::ColorSwatchButton(CategoryColor color, int diameter, QWidget* parent)
    : QAbstractButton(parent), m_color(std::move(color)), m_diameter(diameter) {
    setToolTip(m_color.name);
    setAccessibleName(m_color.name);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
}

void ColorSwatchButton::setChosen(bool chosen) {
    if (m_chosen == chosen) return;
    m_chosen = chosen;
    update();
}

void ColorSwatchButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel of inset leaves room for the focus ring's 1-pixel pen, which is centred on this
    // edge.
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorFromHex(m_color.value));
    painter.drawEllipse(circle);
    if (m_chosen) {
        painter.setPen(QPen(Theme::color(palette(), Theme::Role::primary), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-pixel pen is centred one pixel further in, so the ring's outer edge meets the
        // circle's edge and covers the fill instead of growing beyond it.
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    if (hasFocus()) {
        painter.setPen(QPen(Theme::color(palette(), Theme::Role::accent), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
}
