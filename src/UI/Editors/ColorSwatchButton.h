#pragma once

#include "UI/Editors/CategoryColor.h"

#include <QAbstractButton>

// One colour of the category palette: a filled circle, ringed in the primary colour while it is
// the chosen one; its tool tip is the colour's name.
class ColorSwatchButton final : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatchButton(CategoryColor color, int diameter, QWidget* parent = nullptr);

    const CategoryColor& categoryColor() const { return m_color; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CategoryColor m_color;
    int m_diameter;
    bool m_chosen = false;
};
