#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The symbols the views name (for example "gearshape", "xmark", "checkmark.circle.fill"), drawn
// from the bootstrap-icons SVGs compiled into the resources (src/Resources/symbols.txt), tinted
// with one colour, at any size and device pixel ratio. Never reads the desktop's icon theme.
namespace IconProvider {

// Every symbol name the table knows, sorted.
QStringList symbolNames();
bool hasSymbol(const QString& symbol);

// The symbol drawn in `tint` to fit a square of `size` device-independent pixels, at
// `devicePixelRatio`; a null image for a name the table does not know.
QImage image(const QString& symbol, int size, qreal devicePixelRatio, const QColor& tint);

// An icon that draws the symbol in `tint` at whatever size and ratio it is asked for; the
// disabled mode draws it at 35 % of the tint's opacity. A null icon for an unknown name.
QIcon icon(const QString& symbol, const QColor& tint);

// The symbol as it comes, with no size or colour of its own chosen by the caller: drawn in the
// application palette's text colour.
QIcon symbolImage(const QString& symbol);

} // namespace IconProvider
