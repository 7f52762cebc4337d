/*
 * Paints one symbol in a fixed square and lets mouse events through to what lies beneath. The
 * setters only store a value and schedule a repaint; the image is requested while painting, so it
 * takes up the current palette and screen scale.
 */
#include "UI/Common/SymbolView.h"

#include "UI/Common/IconProvider.h"

#include <QPainter>

SymbolView::SymbolView(const QString& symbol, int size, Theme::Tint tint, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_size(size), m_tint(tint) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(const QString& symbol) {
    if (symbol == m_symbol) return;
    m_symbol = symbol;
    update();
}

void SymbolView::setTint(Theme::Tint tint) {
    if (tint.role == m_tint.role && tint.opacity == m_tint.opacity) return;
    m_tint = tint;
    update();
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At a pixel ratio of 2 a symbol of size 16 covers 32 device pixels, though the target
    // rectangle stays 16.
    const QImage drawn = IconProvider::image(m_symbol, m_size, devicePixelRatioF(), Theme::color(palette(), m_tint));
    if (!drawn.isNull()) painter.drawImage(QRectF(0, 0, m_size, m_size), drawn);
}
