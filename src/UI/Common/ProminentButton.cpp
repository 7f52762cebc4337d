/*
 * Paints a filled button from the palette's highlight colours, bypassing the platform style. The
 * small flag picks the font once in the constructor, then the padding in sizeHint() and the corner
 * radius in paintEvent(), so the three stay in step.
 */
#include "UI/Common/ProminentButton.h"

#include "UI/Common/Theme.h"

#include <QFontMetrics>
#include <QPainter>

ProminentButton::ProminentButton(const QString& title, bool small, QWidget* parent)
    : QPushButton(title, parent), m_small(small) {
    setFont(Theme::font(small ? Theme::TextStyle::caption : Theme::TextStyle::body, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ProminentButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // A small title 40 wide in a font 13 high gives 40 + 20 by 13 + 8, that is 60 by 21.
    const int padX = m_small ? 10 : 14;
    const int padY = m_small ? 4 : 7;
    return QSize(metrics.horizontalAdvance(text()) + 2 * padX, metrics.height() + 2 * padY);
}

void ProminentButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    QColor fill = p.color(QPalette::Highlight);
    // Pressed is tested first because the pointer is normally over a pressed button too, and hover
    // would otherwise win.
    if (isDown()) fill = fill.darker(115);
    else if (underMouse() && isEnabled()) fill = fill.lighter(108);
    if (!isEnabled()) fill.setAlphaF(0.4f);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    Theme::fillRounded(painter, area, m_small ? 6 : 8, fill);
    if (hasFocus()) Theme::strokeOutline(painter, QRectF(rect()), m_small ? 6 : 8, Theme::color(p, Theme::Role::white, 0.6));
    QColor ink = p.color(QPalette::HighlightedText);
    if (!isEnabled()) ink.setAlphaF(0.7f);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}
