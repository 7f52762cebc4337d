#pragma once

#include "UI/Common/Theme.h"

#include <QLabel>

// A label in a text style and a colour by role, always plain text (data never renders as rich
// text), its colour following the palette. setTextIfChanged() leaves an unchanged label alone.
// A tool tip that shows `text` as written, never as rich text, and not endlessly long (the head
// of a longer text).
QString plainTextToolTip(const QString& text);

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, Theme::TextStyle style, Theme::Tint tint = {}, int weight = -1,
                QWidget* parent = nullptr);
    ThemedLabel(const QString& text, const QFont& font, Theme::Tint tint = {}, QWidget* parent = nullptr);

    void setTint(Theme::Tint tint);
    Theme::Tint tint() const { return m_tint; }
    // At most one line; the rest is cut at the end (or in the middle) with an ellipsis.
    void setSingleLine(Qt::TextElideMode mode = Qt::ElideRight);
    // Wraps, its height that of at most `lines` lines.
    void setMaximumLines(int lines);
    // Wraps to at most `lines` lines, breaking a word longer than a line, the last line cut with
    // an ellipsis when more would follow; only the head of a long text is laid out.
    void setLineLimit(int lines);
    void setTextIfChanged(const QString& text);
    // The whole text, also when the label shows it elided.
    QString fullText() const { return m_fullText; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTint();
    void updateShownText();
    // The part of the text that can show at all (a single or capped label never shows more).
    QString shownHead() const;
    QString fitLines(const QString& text, bool cut) const;

    Theme::Tint m_tint;
    QString m_fullText;
    bool m_singleLine = false;
    int m_lineLimit = 0;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    bool m_applying = false;
};
