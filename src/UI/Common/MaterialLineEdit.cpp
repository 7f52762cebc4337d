/*
 * Draws a rounded card behind a standard line edit, which still handles the text, cursor and
 * selection itself. The constructor removes the native frame and focus ring and clears the base
 * colour, without which the inherited paint would cover the card.
 */
#include "UI/Common/MaterialLineEdit.h"

#include "UI/Common/Theme.h"

#include <QFontMetrics>
#include <QPainter>

MaterialLineEdit::MaterialLineEdit(Style style, QWidget* parent) : QLineEdit(parent), m_style(style) {
    setFrame(false);
    setTextMargins(style.padding.width(), style.padding.height(), style.padding.width(), style.padding.height());
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field paints its own rounded background; the line edit's base stays clear.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
}

QSize MaterialLineEdit::sizeHint() const {
    // The text margins do not enter the font's height, so the padding is added here: a font height
    // of 16 with padding 8 gives 16 + 16 + 4 = 36.
    return QSize(200, QFontMetrics(font()).height() + 2 * m_style.padding.height() + 4);
}

QSize MaterialLineEdit::minimumSizeHint() const {
    return QSize(2 * m_style.padding.width() + 20, sizeHint().height());
}

void MaterialLineEdit::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before QLineEdit::paintEvent() opens its own on the
        // same widget.
        QPainter painter(this);
        // The parent's palette: ours has a clear base.
        const QPalette& p = parentWidget() ? parentWidget()->palette() : palette();
        Theme::paintCard(painter, QRectF(rect()), m_style.radius,
                         Theme::material(p, Theme::Material::regular, Theme::isTranslucent(this)),
                         Theme::color(p, Theme::Role::white, m_style.strokeOpacity));
    }
    QLineEdit::paintEvent(event);
}
