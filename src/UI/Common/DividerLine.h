#pragma once

#include "UI/Common/Theme.h"

#include <QWidget>

// A one-pixel separator, horizontal unless asked otherwise, overlaid with white at an opacity
// (16 % in the picker, 12 % beside the library's sidebar).
class DividerLine : public QWidget {
    Q_OBJECT
public:
    explicit DividerLine(qreal whiteOpacity = Theme::table().dividerOpacity, QWidget* parent = nullptr,
                         Qt::Orientation orientation = Qt::Horizontal);
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_whiteOpacity;
};
