#include "UI/Common/KestavineGlyph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace KestavineGlyph {

QImage templateGlyph(QSizeF size, qreal devicePixelRatio, const QColor& color) {
    const qreal w = size.width();
    const qreal h = size.height();
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    QImage image(QSize(std::max(1, int(std::ceil(w * dpr))), std::max(1, int(std::ceil(h * dpr)))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);

    QFont font;
    font.setBold(true);
    font.setPixelSize(std::max(1, int(std::lround(std::min(w, h) * 0.82))));
    const QString letter = QStringLiteral("K");
    const QFontMetricsF metrics(font);
    const qreal tw = metrics.horizontalAdvance(letter);
    const qreal th = metrics.height();
    // The rule's rectangle is in y-up coordinates: moving it down by 6 % of the height there is
    // a larger y here.
    const QRectF rect((w - tw) / 2, (h - th) / 2 + 0.06 * h, tw, th);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, letter);
    return image;
}

} // namespace KestavineGlyph
