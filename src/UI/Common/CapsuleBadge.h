#pragma once

#include "UI/Common/ThemedLabel.h"

// A short text on a capsule filled with its colour at low opacity (a category, a kind, a count).
class CapsuleBadge final : public ThemedLabel {
    Q_OBJECT
public:
    CapsuleBadge(const QString& text, Theme::Role color, QWidget* parent = nullptr, qreal fillOpacity = 0.14,
                 qreal strokeOpacity = 0.0);
    // A colour of its own (a category's), in place of a role.
    void setColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_color;
    Theme::Role m_role;
    qreal m_fillOpacity;
    qreal m_strokeOpacity;
};
