#pragma once

#include "UI/Common/ThemedLabel.h"

// A short text on a capsule filled with its colour at low opacity (a category, a kind, a count).
// Kept to its text's width, up to a maximum beyond which the text is cut with an ellipsis.
class CapsuleBadge final : public ThemedLabel {
    Q_OBJECT
public:
    CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent = nullptr, qreal fillOpacity = 0.14,
                 qreal strokeOpacity = 0.0);
    // A colour of its own (a category's), in place of a role.
    void setColor(const QColor& color);
    // A fill of another colour than the text's (white at 8 % behind a secondary text).
    void setFill(Theme::Tint fill);
    void setPadding(int horizontal, int vertical);
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;

    std::optional<QColor> m_color;
    std::optional<Theme::Tint> m_fill;
    Theme::Role m_role;
    qreal m_fillOpacity;
    qreal m_strokeOpacity;
    int m_padX = 7;
    int m_padY = 2;
    int m_maxTextWidth = 240;
};
