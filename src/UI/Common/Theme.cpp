/*
 * Turns roles, materials and text styles into concrete colours and fonts, and paints the rounded
 * shapes and soft edges of the views. Fixed numbers come from one shared table, the rest from the
 * palette and the application font at the moment of the call, so a caller that keeps a result must
 * ask again when those change. Cards and capsules are built from fillRounded() and
 * strokeOutline(), which take their shape from roundedPath().
 */
#include "UI/Common/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QRadialGradient>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Theme {

// Built on the first call, then shared by every caller for the rest of the run; it is const, so
// references to it stay valid and unchanged.
const Table& table() {
    static const Table t;
    return t;
}

namespace {
// Multiplies the alpha instead of replacing it, so a colour that is already translucent stays so:
// alpha 0.5 at opacity 0.5 gives 0.25. The clamp keeps an opacity above 1 within the range of an
// alpha.
QColor withOpacity(QColor c, qreal opacity) {
    c.setAlphaF(float(std::clamp(c.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

// Lays `over` on `under` as if `under` were opaque, whatever its alpha: white at 0.25 over black
// gives a grey of 0.25. The result is always opaque.
QColor blend(const QColor& over, const QColor& under) {
    const qreal a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)), float(over.greenF() * a + under.greenF() * (1 - a)),
                            float(over.blueF() * a + under.blueF() * (1 - a)), 1.0f);
}
} // namespace

QColor color(const QPalette& palette, Role role, qreal opacity) {
    const Table& t = table();
    switch (role) {
    case Role::primary: return withOpacity(palette.color(QPalette::WindowText), opacity);
    case Role::secondary: return withOpacity(palette.color(QPalette::WindowText), t.secondaryOpacity * opacity);
    // The two opacities multiply: tertiary at 0.5 draws the text colour at 0.32 * 0.5 = 0.16.
    case Role::tertiary: return withOpacity(palette.color(QPalette::WindowText), t.tertiaryOpacity * opacity);
    case Role::accent: return withOpacity(palette.color(QPalette::Highlight), opacity);
    case Role::controlBackground: return withOpacity(palette.color(QPalette::Base), opacity);
    case Role::window: return withOpacity(palette.color(QPalette::Window), opacity);
    case Role::white: return withOpacity(QColor(Qt::white), opacity);
    case Role::black: return withOpacity(QColor(Qt::black), opacity);
    case Role::green: return withOpacity(t.green, opacity);
    case Role::red: return withOpacity(t.red, opacity);
    case Role::mint: return withOpacity(t.mint, opacity);
    case Role::orange: return withOpacity(t.orange, opacity);
    case Role::blue: return withOpacity(t.blue, opacity);
    case Role::cyan: return withOpacity(t.cyan, opacity);
    }
    // Every role has its case above, so only a value outside the enum gets here. Without a default
    // label the compiler can warn about a new role that lacks a case.
    return palette.color(QPalette::WindowText);
}

QColor material(const QPalette& palette, Material material, bool translucent) {
    const Table& t = table();
    QColor fill;
    switch (material) {
    case Material::ultraThin: fill = withOpacity(palette.color(QPalette::Window), t.ultraThinOpacity); break;
    case Material::thin: fill = withOpacity(palette.color(QPalette::Window), t.thinOpacity); break;
    case Material::regular: fill = withOpacity(palette.color(QPalette::Base), t.regularOpacity); break;
    }
    // In the opaque case the two materials made from an opaque Window colour come out as that very
    // colour; only `regular`, made from Base, can differ from it.
    return translucent ? fill : blend(fill, palette.color(QPalette::Window));
}

bool isTranslucent(const QWidget* widget) {
    // The attribute is read from the top-level window, as that is the surface being composited; a
    // null widget counts as opaque.
    const QWidget* top = widget ? widget->window() : nullptr;
    return top && top->testAttribute(Qt::WA_TranslucentBackground);
}

namespace {
qreal designSize(TextStyle style) {
    const Table& t = table();
    switch (style) {
    case TextStyle::title2: return t.title2Size;
    case TextStyle::title3: return t.title3Size;
    case TextStyle::headline: return t.headlineSize;
    case TextStyle::subheadline: return t.subheadlineSize;
    case TextStyle::body: return t.designBodySize;
    case TextStyle::callout: return t.calloutSize;
    case TextStyle::caption: return t.captionSize;
    case TextStyle::caption2: return t.caption2Size;
    }
    return t.designBodySize;
}

// Only `monospaced` changes the family; `rounded` uses the application font just as `standard`
// does.
QFont baseFont(Design design) {
    if (design == Design::monospaced) return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return QApplication::font();
}
} // namespace

// QFontInfo supplies the size in pixels because QFont::pixelSize() is -1 for a font set in points.
QFont font(TextStyle style, int weight, Design design) {
    // The application font's size stands for the design's body size.
    const qreal body = std::max(1, QFontInfo(QApplication::font()).pixelSize());
    QFont f = baseFont(design);
    // With an application font of 16 pixels, title2 becomes 17 * 16 / 13 = 20.9, rounded to 21.
    // The lower bound of 1 matters because setPixelSize() rejects zero.
    f.setPixelSize(std::max(1, int(std::lround(designSize(style) * body / table().designBodySize))));
    if (weight < 0) weight = style == TextStyle::headline ? QFont::DemiBold : QFont::Normal;
    f.setWeight(QFont::Weight(weight));
    return f;
}

// `points` is used as a pixel count, so unlike font() the result does not grow with the
// application font's size.
QFont systemFont(qreal points, int weight, Design design) {
    QFont f = baseFont(design);
    f.setPixelSize(std::max(1, int(std::lround(points))));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QPainterPath roundedPath(const QRectF& rect, qreal radius) {
    QPainterPath path;
    // The radius stops at half the shorter side, so an excessive one yields round ends: 34 on a
    // 100 by 20 rectangle becomes 10.
    const qreal r = std::min({radius, rect.width() / 2, rect.height() / 2});
    path.addRoundedRect(rect, r, r);
    return path;
}

void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill) {
    if (fill.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(roundedPath(rect, radius));
    painter.restore();
}

void strokeOutline(QPainter& painter, const QRectF& rect, qreal radius, const QColor& stroke, qreal width) {
    if (stroke.alpha() == 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(stroke, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the path moves in by half the width, and the radius shrinks
    // alike to keep the corners parallel to the shape's edge. Width 1 and radius 6 give an inset
    // of 0.5 and a radius of 5.5.
    const qreal inset = width / 2;
    painter.drawPath(roundedPath(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset)));
    painter.restore();
}

void paintCard(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke) {
    // The fill goes first, or it would cover the outline.
    fillRounded(painter, rect, radius, fill);
    strokeOutline(painter, rect, radius, stroke);
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke) {
    paintCard(painter, rect, rect.height() / 2, fill, stroke);
}

void paintShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& shadow, qreal blur, QPointF offset) {
    if (shadow.alpha() == 0 || blur <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Nested shapes from `blur` outside the edge to `blur` inside it, each adding a little: the
    // shadow fades out over about `blur` pixels around the shape's edge.
    const int steps = std::clamp(int(blur), 4, 24);
    QColor ring = shadow;
    // The layers overlap, so the alpha is divided among them. Inside all of them it comes close to
    // the shadow's own without reaching it: 0.4 over 8 steps is 0.05 each and adds up to about
    // 0.34.
    ring.setAlphaF(shadow.alphaF() / steps);
    painter.setBrush(ring);
    const QRectF moved = rect.translated(offset);
    for (int i = 0; i < steps; ++i) {
        // A blur of 8 gives 8 shapes that grow by 4, 3, 2 and so on down to -3 pixels; the radius
        // follows, so the corners stay concentric.
        const qreal grow = blur * (1.0 - 2.0 * i / steps) / 2;
        painter.drawPath(roundedPath(moved.adjusted(-grow, -grow, grow, grow), std::max<qreal>(0, radius + grow)));
    }
    painter.restore();
}

void paintGlow(QPainter& painter, QPointF centre, qreal radius, const QColor& fill, qreal blur) {
    if (fill.alpha() == 0) return;
    const qreal outer = radius + blur;
    QRadialGradient gradient(centre, outer);
    QColor clear = fill;
    // The same red, green and blue at zero alpha, so the fade changes only the opacity and not the
    // hue.
    clear.setAlpha(0);
    gradient.setColorAt(0, fill);
    // The solid core ends `blur` pixels inside the radius: radius 30 and blur 10 make an outer
    // radius of 40, solid up to 20 / 40 = 0.5. When the blur exceeds the radius, the fade starts
    // at the centre.
    gradient.setColorAt(std::max<qreal>(0, (radius - blur) / outer), fill);
    gradient.setColorAt(1, clear);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
    painter.restore();
}

} // namespace Theme
