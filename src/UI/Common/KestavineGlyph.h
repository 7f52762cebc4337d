#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

// The product's one-letter mark: a bold "K" at 0.82 of the smaller side, centred, 6 % of the
// height below the vertical centre. Drawn in `color` (the tray and the views tint it with their
// foreground, as a template image is tinted), at `devicePixelRatio` for sharp edges.
namespace KestavineGlyph {
QImage templateGlyph(QSizeF size, qreal devicePixelRatio, const QColor& color);
// The same letter in the same place as an outline, for the application icon.
QPainterPath outline(QSizeF size);
} // namespace KestavineGlyph
