#pragma once

#include <QScrollBar>

class QScrollArea;

// A slim vertical scroll indicator in the style of the panel: a rounded handle in the secondary
// colour on a clear track, no arrow buttons. Dragging the handle scrolls; a click beside it moves
// by a page. `install()` puts one on a scroll area.
class ThinScrollBar final : public QScrollBar {
    Q_OBJECT
public:
    explicit ThinScrollBar(QWidget* parent = nullptr);
    static void install(class QAbstractScrollArea* area);

    QSize sizeHint() const override;
    // The handle's place in the bar's own coordinates.
    QRect handleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(int handleTop) const;

    int m_grab = -1; // the pointer's offset into the handle while dragging
};

// A scroll area that shows only `content` on the panel's own background: no frame, no fill, no
// horizontal bar, the thin indicator; the content is as wide as the area.
QScrollArea* clearScrollArea(QWidget* content, QWidget* parent = nullptr);
