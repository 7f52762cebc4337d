#pragma once

#include "UI/Common/Theme.h"

#include <QWidget>

#include <optional>

// A rounded rectangle behind its children: filled with a material or a colour by role, edged by
// the outline style, optionally with a soft shadow inside its margins.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    struct Style {
        qreal radius = 14;
        std::optional<Theme::Material> material;  // else `fill`
        Theme::Tint fill{Theme::Role::white, 0.0};
        Theme::Tint stroke{Theme::Role::white, 0.0};
        Theme::Tint shadow{Theme::Role::black, 0.0};
        qreal shadowBlur = 0;
        QPointF shadowOffset;
        // Room left around the card for its shadow.
        int shadowMargin = 0;
    };

    explicit CardFrame(Style style, QWidget* parent = nullptr);
    void setStyle(const Style& style);
    const Style& style() const { return m_style; }
    // The card's own rectangle (inside the shadow's margin).
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};
