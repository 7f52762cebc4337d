/*
 * Draws a single-line label over a capsule and sizes itself from the full text plus the padding.
 * The same padding goes into the contents margins and the size hint, so the two must change
 * together.
 */
#include "UI/Editors/VariableChip.h"

#include <QPainter>

VariableChip::VariableChip(const QString& name, int padX, int padY, QWidget* parent)
    : ThemedLabel(name, Theme::TextStyle::caption, {Theme::Role::primary}, QFont::Medium, parent), m_padX(padX),
      m_padY(padY) {
    setSingleLine();
    setContentsMargins(padX, padY, padX, padY);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize VariableChip::sizeHint() const {
    const QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(fullText()) + 2 * m_padX + 2, metrics.height() + 2 * m_padY);
}

void VariableChip::paintEvent(QPaintEvent* event) {
    {
        // The inner scope ends this painter before the base class paints the text over the
        // capsule; two painters must not be active on one widget.
        QPainter painter(this);
        const QPalette source = parentWidget() ? parentWidget()->palette() : palette();
        // White at 10 % over a dark window; over a light one that would not show, so a shade of the text.
        const bool light = source.color(QPalette::Window).lightnessF() > 0.5;
        Theme::paintCapsule(painter, QRectF(rect()),
                            light ? Theme::color(source, Theme::Role::primary, 0.07) : Theme::color(source, Theme::Role::white, 0.10));
    }
    ThemedLabel::paintEvent(event);
}
