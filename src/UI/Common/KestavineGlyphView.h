#pragma once

#include <QWidget>

// The product's glyph (KestavineGlyph at 64 by 64) stretched to fit the view's frame with its
// aspect kept, in the palette's text colour, so it follows the appearance like a template image.
class KestavineGlyphView final : public QWidget {
    Q_OBJECT
public:
    explicit KestavineGlyphView(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(30, 30); }

protected:
    void paintEvent(QPaintEvent* event) override;
};
