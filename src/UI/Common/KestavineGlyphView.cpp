/*
 * Renders the glyph anew at each paint and scales it into the largest centred square, letting
 * mouse events through to what lies beneath.
 */
#include "UI/Common/KestavineGlyphView.h"

#include "UI/Common/KestavineGlyph.h"

#include <QPainter>

#include <algorithm>

KestavineGlyphView::KestavineGlyphView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KestavineGlyphView::paintEvent(QPaintEvent*) {
    const qreal side = std::min(width(), height());
    if (side <= 0) return;
    // Made at 64 points, at the ratio that keeps it sharp once scaled into the frame.
    const qreal scale = std::max<qreal>(1.0, side * devicePixelRatioF() / 64.0);
    // A side of 128 at ratio 2 gives scale 4, a 256 pixel image; a side of 30 stays at 1.
    const QImage glyph = KestavineGlyph::templateGlyph(QSizeF(64, 64), scale, palette().color(QPalette::WindowText));
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), glyph);
}
