/*
 * Paints a push button entirely by itself, so size and look come from the font, the tint and the
 * two paddings here rather than from the platform style. The fixed size policy holds it to
 * sizeHint(), which has to count the same title and font that the paint uses.
 */
#include "UI/Common/PlainButton.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int padX = 4;
constexpr int padY = 2;
} // namespace

PlainButton::PlainButton(const QString& title, Theme::Tint tint, QWidget* parent) : QPushButton(title, parent), m_tint(tint) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PlainButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY);
}

void PlainButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isEnabled() && (underMouse() || isDown()))
        Theme::fillRounded(painter, QRectF(rect()), 5, Theme::color(palette(), Theme::Role::primary, isDown() ? 0.14 : 0.07));
    if (hasFocus()) Theme::strokeOutline(painter, QRectF(rect()), 5, Theme::color(palette(), Theme::Role::accent, 0.7));
    QColor ink = Theme::color(palette(), m_tint);
    // Multiplies rather than replaces the alpha, so a tint that is already faint gets fainter
    // still.
    if (!isEnabled()) ink.setAlphaF(ink.alphaF() * Theme::table().disabledOpacity);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
