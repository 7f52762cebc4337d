#pragma once

#include <QLineEdit>

// A text field without a frame of its own on a rounded rectangle of the regular material, edged
// by the outline style in white: the picker's search, the library's search and the value fields
// of Fill & Copy. `padding` is the room between the edge and the text.
class MaterialLineEdit : public QLineEdit {
    Q_OBJECT
public:
    struct Style {
        qreal radius = 10;
        QSize padding{10, 8};
        qreal strokeOpacity = 0.12;
    };

    explicit MaterialLineEdit(Style style, QWidget* parent = nullptr);
    const Style& fieldStyle() const { return m_style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};
