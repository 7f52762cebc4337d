/*
 * A flat tool button that paints itself: a rounded highlight under the pointer, then the icon
 * centred at its icon size. Changes of symbol, tint and palette all end in refreshIcon(), which
 * asks for an icon in the resolved colour.
 */
#include "UI/Common/SymbolButton.h"

#include "UI/Common/IconProvider.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionToolButton>

SymbolButton::SymbolButton(const QString& symbol, const QString& help, int size, Theme::Tint tint, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_tint(tint) {
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(help);
    // A symbol gives a screen reader nothing to say, so the help text is the accessible name as
    // well.
    setAccessibleName(help);
    setIconSize(QSize(size, size));
    // Tab reaches the button, but a click does not take the keyboard focus from another widget.
    setFocusPolicy(Qt::TabFocus);
    refreshIcon();
}

void SymbolButton::setSymbol(const QString& symbol) {
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    refreshIcon();
}

void SymbolButton::setTint(Theme::Tint tint) {
    m_tint = tint;
    refreshIcon();
}

void SymbolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshIcon();
}

void SymbolButton::paintEvent(QPaintEvent*) {
    // Borderless: only a faint round highlight under the pointer, never the style's frame.
    QPainter painter(this);
    if (underMouse() && isEnabled())
        Theme::fillRounded(painter, QRectF(rect()), 6, Theme::color(palette(), Theme::Role::primary, isDown() ? 0.16 : 0.08));
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize s = iconSize();
    // A 16-pixel icon in a button 25 wide starts at x = 4, the half pixel dropped.
    const QRect area((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    icon().paint(&painter, area, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
}

void SymbolButton::refreshIcon() { setIcon(IconProvider::icon(m_symbol, Theme::color(palette(), m_tint))); }
