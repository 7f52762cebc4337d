#pragma once

#include "UI/Common/Theme.h"

#include <QLabel>

// A label in a text style and a colour by role, always plain text (data never renders as rich
// text), its colour following the palette. setTextIfChanged() leaves an unchanged label alone.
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
    // Wraps, showing at most `lines` lines.
    void setMaximumLines(int lines);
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

    Theme::Tint m_tint;
    QString m_fullText;
    bool m_singleLine = false;
    Qt::TextElideMode m_elide = Qt::ElideRight;
    bool m_applying = false;
};

// A tool tip that shows `text` as written: Qt renders a tool tip that looks like markup as rich
// text, so data such text ("<b>", "<img ...>") is escaped into a paragraph that keeps its breaks.
QString plainToolTip(const QString& text);
