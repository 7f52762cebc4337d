/*
 * Sets up a frameless, transparent plain-text view and keeps its text colour in step with the
 * theme. The tint is resolved against the current palette, so changeEvent() applies it again after
 * each palette change from outside.
 */
#include "UI/Palette/SelectableTextView.h"

#include <QEvent>

SelectableTextView::SelectableTextView(const QFont& font, QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    applyTint();
}

void SelectableTextView::setTextIfChanged(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setPlainText(text);
}

void SelectableTextView::setTint(Theme::Tint tint) {
    if (tint.role == m_tint.role && tint.opacity == m_tint.opacity) return;
    m_tint = tint;
    applyTint();
}

void SelectableTextView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // setPalette() in applyTint() itself delivers a PaletteChange; without the m_applying check
    // the two methods would call each other again.
    if (event->type() == QEvent::PaletteChange && !m_applying) applyTint();
}

void SelectableTextView::applyTint() {
    m_applying = true;
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    // The colour is looked up in a copy while p itself is being changed.
    p.setColor(QPalette::Text, Theme::color(QPalette(p), m_tint));
    setPalette(p);
    m_applying = false;
}
