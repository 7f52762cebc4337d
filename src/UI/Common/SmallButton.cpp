/*
 * A compact push button that works out its size from its title, icon and menu arrow, and colours
 * its symbol from the palette. Both setSymbol() and a palette change lead to refreshSymbol(),
 * which asks for a new icon.
 */
#include "UI/Common/SmallButton.h"

#include "UI/Common/IconProvider.h"
#include "UI/Common/Theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

SmallButton::SmallButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
    setFont(Theme::font(Theme::TextStyle::caption, QFont::Medium));
    setIconSize(QSize(11, 11));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A title 40 pixels wide with the 11-pixel icon gives 40 + 18 + 11 + 5 = 74; a font 13 high gives
// 13 + 8 = 21.
QSize SmallButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * 9;
    if (!icon().isNull()) width += iconSize().width() + 5;
    // A menu's button (the New menu) draws its arrow beside the title.
    if (menu()) width += style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 4;
    return QSize(width, std::max(metrics.height(), iconSize().height()) + 2 * 4);
}

void SmallButton::setSymbol(const QString& symbol) {
    m_symbol = symbol;
    refreshSymbol();
}

void SmallButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The icon is made for one colour, so a new palette needs a new one.
    if (event->type() == QEvent::PaletteChange && !m_symbol.isEmpty()) refreshSymbol();
}

void SmallButton::refreshSymbol() {
    setIcon(IconProvider::icon(m_symbol, Theme::color(palette(), Theme::Role::primary)));
}
