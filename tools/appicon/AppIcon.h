#pragma once

#include <QByteArray>
#include <QImage>

// The application icon: the glyph in white on a rounded indigo tile, so the letter reads on a
// light and on a dark menu alike. Drawn on a 256-unit canvas and scaled.
namespace AppIcon {
QImage image(int side);
QByteArray svg();
} // namespace AppIcon
