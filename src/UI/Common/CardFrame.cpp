/*
 * Paints a rounded card with an optional shadow by stamping a cached pixmap. Each paint resolves
 * the style's tints against the current palette, forms a key from the size, pixel ratio, colours
 * and shape values, and renders only if no stamp has that key. The cache is static, so all cards
 * share it.
 */
#include "UI/Common/CardFrame.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <cmath>

CardFrame::CardFrame(Style style, QWidget* parent) : QWidget(parent), m_style(style) {
    setAttribute(Qt::WA_StyledBackground, false);
    // Keeps a layout's children off the band reserved for the shadow.
    if (m_style.shadowMargin > 0)
        setContentsMargins(m_style.shadowMargin, m_style.shadowMargin, m_style.shadowMargin, m_style.shadowMargin);
}

void CardFrame::setStyle(const Style& style) {
    m_style = style;
    update();
}

QRectF CardFrame::cardRect() const {
    const qreal m = m_style.shadowMargin;
    // With a margin of 10, a 200 by 100 widget holds a 180 by 80 card at (10, 10).
    return QRectF(rect()).adjusted(m, m, -m, -m);
}

void CardFrame::paintEvent(QPaintEvent*) {
    const QColor shadow = Theme::color(palette(), m_style.shadow);
    const QColor fill = m_style.material ? Theme::material(palette(), *m_style.material, Theme::isTranslucent(this))
                                         : Theme::color(palette(), m_style.fill);
    const QColor stroke = Theme::color(palette(), m_style.stroke);
    const qreal dpr = devicePixelRatioF();
    // Cards of one size and look (the rows of a list) are drawn once and stamped: antialiased
    // rounded paths are the dearest part of repainting a list. Drawing the stamp over the
    // background blends as drawing the shapes would.
    static QHash<QString, QPixmap> stamps;
    // The colours enter already resolved, so a change of palette or translucency leads to another
    // stamp without clearing the cache.
    const QString key = QStringLiteral("%1x%2@%3/%4/%5/%6/%7/%8/%9,%10")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(m_style.radius)
                            .arg(QString::number(fill.rgba64(), 16), QString::number(stroke.rgba64(), 16),
                                 QString::number(shadow.rgba64(), 16))
                            .arg(m_style.shadowBlur)
                            .arg(m_style.shadowOffset.x())
                            .arg(m_style.shadowOffset.y());
    auto found = stamps.constFind(key);
    if (found == stamps.constEnd()) {
        // Rounded up to whole device pixels: 101 wide at a ratio of 1.5 needs 152.
        QPixmap stamp(QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))));
        stamp.setDevicePixelRatio(dpr);
        stamp.fill(Qt::transparent);
        {
            // The block ends this painter before the stamp is copied into the cache.
            QPainter painter(&stamp);
            const QRectF card = cardRect();
            Theme::paintShadow(painter, card, m_style.radius, shadow, m_style.shadowBlur, m_style.shadowOffset);
            Theme::paintCard(painter, card, m_style.radius, fill, stroke);
        }
        // Bounds the memory held. Clearing comes before the insertion, which gives `found` a valid
        // iterator again.
        if (stamps.size() >= 64) stamps.clear();
        found = stamps.insert(key, stamp);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, *found);
}
