#pragma once

#include "UI/Common/ThemedLabel.h"

// A short text on a capsule filled with its colour at low opacity (a category, a kind, a count,
// a status). Kept to its text's width, up to a maximum beyond which the text is cut with an
// ellipsis.
class CapsuleBadge final : public ThemedLabel {
    Q_OBJECT
public:
    // The text style and the room around the text.
    struct Metrics {
        Theme::TextStyle style = Theme::TextStyle::caption2;
        int padX = 7;
        int padY = 2;
    };
    // The settings' status chip: caption, 8 by 4.
    static constexpr Metrics chip{Theme::TextStyle::caption, 8, 4};

    CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent = nullptr, qreal fillOpacity = 0.14,
                 qreal strokeOpacity = 0.0);
    CapsuleBadge(const QString& text, Theme::Role color, Metrics metrics, QWidget* parent = nullptr,
                 qreal fillOpacity = 0.14);
    // A colour of its own (a category's), in place of a role.
    void setColor(const QColor& color);
    void setRole(Theme::Role color);
    Theme::Role role() const { return m_role; }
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
    Metrics m_metrics;
    qreal m_fillOpacity;
    qreal m_strokeOpacity;
    int m_maxTextWidth = 240;
};
