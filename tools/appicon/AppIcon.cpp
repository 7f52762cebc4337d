/*
 * Draws the icon in two forms from one set of shapes: a raster image at a requested size and an
 * SVG text. Both take the tile, its gradient and the glyph outline from the same helpers and
 * constants, so a change there shows in both. The raster form fits the tile to whole pixels at
 * each size, while the SVG keeps the canvas coordinates as they are.
 */
#include "AppIcon.h"

#include "UI/Common/KestavineGlyph.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace AppIcon {

namespace {
constexpr qreal canvas = 256;
// A margin of 16 on each side fills the canvas: 16 + 224 + 16 = 256.
const QRectF tile(16, 16, 224, 224);
constexpr qreal tileRadius = 50;
// The glyph is made at this size by its rule, then its ink is centred on the tile (the rule
// centres the letter's advance and line box, which sits right of and below the middle).
constexpr qreal glyphSide = 176;
const QColor tileTop(0x63, 0x66, 0xF1);
const QColor tileBottom(0x43, 0x38, 0xCA);

QPainterPath tilePath() {
    QPainterPath path;
    path.addRoundedRect(tile, tileRadius, tileRadius);
    return path;
}

QPainterPath glyphPath() {
    const QPainterPath glyph = KestavineGlyph::outline(QSizeF(glyphSide, glyphSide));
    // Moves the centre of the ink's bounding box onto the tile's centre, (128, 128).
    return glyph.translated(tile.center() - glyph.boundingRect().center());
}

QLinearGradient tileGradient() {
    QLinearGradient gradient(tile.topLeft(), tile.bottomLeft());
    gradient.setColorAt(0, tileTop);
    gradient.setColorAt(1, tileBottom);
    return gradient;
}

// Two decimals are always written first, so there is a point to stop at: "50.00" becomes "50" and
// "0.50" becomes "0.5", while the zeros of "200" before the point stay.
QString number(qreal value) { return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// Qt stores a cubic curve as one CurveTo element and two data elements. The first writes "C" and a
// point, the others add theirs after a space, which gives the three points SVG expects.
QString pathData(const QPainterPath& path) {
    QString d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = number(e.x) + QLatin1Char(' ') + number(e.y);
        switch (e.type) {
        // A new subpath first closes the one before it; the last is closed after the loop.
        case QPainterPath::MoveToElement: d += (d.isEmpty() ? QString() : QStringLiteral("Z")) + QLatin1Char('M') + point; break;
        case QPainterPath::LineToElement: d += QLatin1Char('L') + point; break;
        case QPainterPath::CurveToElement: d += QLatin1Char('C') + point; break;
        case QPainterPath::CurveToDataElement: d += QLatin1Char(' ') + point; break;
        }
    }
    return d.isEmpty() ? d : d + QLatin1Char('Z');
}

// The SVG must name the rule the path was built for, or holes in the glyph could be filled in.
QString fillRule(const QPainterPath& path) {
    return path.fillRule() == Qt::WindingFill ? QStringLiteral("nonzero") : QStringLiteral("evenodd");
}
} // namespace

QImage image(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tile's edges on whole pixels: its margin rounded at each size.
    const qreal margin = std::max<qreal>(1, std::round(side * tile.left() / canvas));
    // At side 48 the margin is 48 * 16 / 256 = 3, so the tile's 224 units span 42 pixels at a
    // scale of 0.1875.
    const qreal scale = (side - 2 * margin) / tile.width();
    // The painter applies these to a point in reverse order: the tile's corner goes to the origin,
    // is scaled, then moves in by the margin.
    painter.translate(margin, margin);
    painter.scale(scale, scale);
    painter.translate(-tile.topLeft());
    painter.fillPath(tilePath(), tileGradient());
    painter.fillPath(glyphPath(), Qt::white);
    return image;
}

QByteArray svg() {
    // The first arg call fills %1 to %9 in one pass, and the second takes the lowest markers left,
    // %10 and %11. None of the values put in first holds a percent sign, so they cannot be
    // mistaken for markers.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
                       "  <defs>\n"
                       "    <linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%2\" x2=\"0\" y2=\"%3\">\n"
                       "      <stop offset=\"0\" stop-color=\"%4\"/>\n"
                       "      <stop offset=\"1\" stop-color=\"%5\"/>\n"
                       "    </linearGradient>\n"
                       "  </defs>\n"
                       "  <rect x=\"%6\" y=\"%2\" width=\"%7\" height=\"%8\" rx=\"%9\" fill=\"url(#tile)\"/>\n"
                       "  <path fill=\"#ffffff\" fill-rule=\"%10\" d=\"%11\"/>\n"
                       "</svg>\n")
            .arg(number(canvas), number(tile.top()), number(tile.bottom()), tileTop.name(), tileBottom.name(),
                 number(tile.left()), number(tile.width()), number(tile.height()), number(tileRadius))
            .arg(fillRule(glyphPath()), pathData(glyphPath()));
    return text.toUtf8();
}

} // namespace AppIcon
