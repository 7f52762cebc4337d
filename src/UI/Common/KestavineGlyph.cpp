#include "UI/Common/KestavineGlyph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace KestavineGlyph {

namespace {
const QString letter = QStringLiteral("K");

struct Layout {
    QFont font;
    QRectF rect;
    qreal ascent = 0;
};

Layout layout(QSizeF size) {
    const qreal w = size.width();
    const qreal h = size.height();
    Layout l;
    l.font.setBold(true);
    l.font.setPixelSize(std::max(1, int(std::lround(std::min(w, h) * 0.82))));
    const QFontMetricsF metrics(l.font);
    const qreal tw = metrics.horizontalAdvance(letter);
    const qreal th = metrics.height();
    // The rule's rectangle is in y-up coordinates: moving it down by 6 % of the height there is
    // a larger y here.
    l.rect = QRectF((w - tw) / 2, (h - th) / 2 + 0.06 * h, tw, th);
    l.ascent = metrics.ascent();
    return l;
}
} // namespace

QImage templateGlyph(QSizeF size, qreal devicePixelRatio, const QColor& color) {
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(std::max(1, int(std::ceil(size.width() * dpr))), std::max(1, int(std::ceil(size.height() * dpr)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    const Layout l = layout(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(l.font);
    painter.setPen(color);
    painter.drawText(l.rect, Qt::AlignCenter, letter);
    return image;
}

QPainterPath outline(QSizeF size) {
    const Layout l = layout(size);
    // Centred in a rectangle exactly one line high, the baseline sits one ascent below its top.
    QPainterPath path;
    path.addText(QPointF(l.rect.left(), l.rect.top() + l.ascent), l.font, letter);
    return path;
}

} // namespace KestavineGlyph
