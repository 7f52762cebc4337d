#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPalette>
#include <QRectF>
#include <QSize>

class QPainter;
class QWidget;

// The look of every view: the materials, the named colours, the text styles and the painting of
// cards, outlines and capsules. Colours follow the palette (light or dark); sizes are in
// device-independent pixels, one per point of the design.
namespace Theme {

// The numbers a person may want to change, in one place.
struct Table {
    // Materials, as fractions of opacity of the palette colour they are made from.
    qreal ultraThinOpacity = 0.55;  // Window
    qreal thinOpacity = 0.68;       // Window
    qreal regularOpacity = 0.72;    // Base
    qreal secondaryOpacity = 0.55;  // WindowText
    qreal tertiaryOpacity = 0.32;   // WindowText
    qreal disabledOpacity = 0.35;
    // The fixed system colours.
    QColor green{0x34, 0xC7, 0x59};
    QColor red{0xFF, 0x3B, 0x30};
    QColor mint{0x00, 0xC7, 0xBE};
    QColor orange{0xFF, 0x95, 0x00};
    QColor blue{0x00, 0x7A, 0xFF};
    QColor cyan{0x32, 0xAD, 0xE6};
    // The text styles against the body size of the application font (body = 13 of the design).
    qreal designBodySize = 13;
    qreal title2Size = 17;
    qreal title3Size = 15;
    qreal headlineSize = 13;
    qreal calloutSize = 12;
    qreal subheadlineSize = 11;
    qreal captionSize = 10;
    qreal caption2Size = 10;
    // The panel.
    QSize panelSize{520, 640};
    qreal panelCornerRadius = 34;
    qreal panelBorderOpacity = 0.14;
    qreal dividerOpacity = 0.16;
};
const Table& table();

enum class Material { ultraThin, thin, regular };
enum class Role { primary, secondary, tertiary, accent, controlBackground, window, white, black, green, red, mint, orange, blue, cyan };

// A colour by role at an opacity, resolved against a palette when painted.
struct Tint {
    Role role = Role::primary;
    qreal opacity = 1.0;
};

QColor color(const QPalette& palette, Role role, qreal opacity = 1.0);
inline QColor color(const QPalette& palette, Tint tint) { return color(palette, tint.role, tint.opacity); }
// A material's fill: translucent where the window is composited, else the same colour blended
// opaquely over the window colour.
QColor material(const QPalette& palette, Material material, bool translucent);
// True when `widget`'s window draws with an alpha channel (a compositor runs and the panel asked
// for it); the materials are translucent only then.
bool isTranslucent(const QWidget* widget);

enum class TextStyle { title2, title3, headline, subheadline, body, callout, caption, caption2 };
enum class Design { standard, rounded, monospaced };

// A text style of the application font, scaled with it, so the desktop's font settings apply.
// Weight -1 takes the style's own (semibold for the headline, normal for the rest).
QFont font(TextStyle style, int weight = -1, Design design = Design::standard);
// The application font at a fixed size in points of the design (25 for the picker's search).
QFont systemFont(qreal points, int weight = QFont::Normal, Design design = Design::standard);

// Painting helpers. The outline is the picker's: 1 pixel, butt caps, mitre joins, drawn inside
// the shape so it is never clipped.
QPainterPath roundedPath(const QRectF& rect, qreal radius);
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill);
void strokeOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& stroke, qreal width = 1.0);
void paintCard(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke);
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke = Qt::transparent);
// A soft shadow under a rounded shape: `blur` pixels of falloff, moved by `offset`.
void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& shadow, qreal blur, QPointF offset);
// A filled circle whose edge fades over `blur` pixels (the blurred glows of the panel).
void paintGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, qreal blur);

} // namespace Theme
