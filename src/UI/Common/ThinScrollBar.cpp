/*
 * A vertical scroll bar drawn as one rounded handle, and a helper that builds scroll areas using
 * it. handleRect() turns the scroll value into pixels and valueAt() turns pixels back into a
 * value, so painting, hit testing and dragging share one geometry. m_grab carries a drag from
 * press to release and is negative otherwise.
 */
#include "UI/Common/ThinScrollBar.h"

#include "UI/Common/Theme.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace {
constexpr int barWidth = 8;
constexpr int inset = 2;
constexpr int shortestHandle = 28;
} // namespace

ThinScrollBar::ThinScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

// The scroll area takes ownership of the new bar and deletes the one it replaces.
void ThinScrollBar::install(QAbstractScrollArea* area) { area->setVerticalScrollBar(new ThinScrollBar()); }

QSize ThinScrollBar::sizeHint() const { return QSize(barWidth, 2 * shortestHandle); }

QRect ThinScrollBar::handleRect() const {
    const int track = height() - 2 * inset;
    const int span = maximum() - minimum();
    // With nothing to scroll the null rectangle stands for "no handle": nothing is painted and a
    // click moves nothing.
    if (track <= 0 || span <= 0) return QRect();
    // Height 204, range 0 to 600 and page 200 give a track of 200 and a handle of 200 * 200 / 800
    // = 50; value 300 puts its top at 2 + 150 * 300 / 600 = 77. The inner min() keeps the lower
    // bound from passing the upper one on a short track, and the 64-bit products avoid overflow.
    const int length = std::clamp(int(qint64(track) * pageStep() / (span + pageStep())), std::min(shortestHandle, track), track);
    const int top = inset + int(qint64(track - length) * (value() - minimum()) / span);
    return QRect(inset / 2, top, width() - inset, length);
}

// The inverse of handleRect(): in the same example a top of 77 gives 75 * 600 / 150 = 300. A
// position beyond the track gives a value out of range, which setValue() clamps.
int ThinScrollBar::valueAt(int handleTop) const {
    const QRect handle = handleRect();
    const int room = height() - 2 * inset - handle.height();
    if (room <= 0) return minimum();
    return minimum() + int(qint64(handleTop - inset) * (maximum() - minimum()) / room);
}

void ThinScrollBar::paintEvent(QPaintEvent*) {
    const QRect handle = handleRect();
    if (handle.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drag is tested first, so the handle stays at its strongest even when the pointer leaves
    // the bar.
    const qreal opacity = m_grab >= 0 ? 0.55 : (underMouse() ? 0.45 : 0.32);
    Theme::fillRounded(painter, QRectF(handle), handle.width() / 2.0, Theme::color(palette(), Theme::Role::primary, opacity));
}

void ThinScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QScrollBar::mousePressEvent(event);
    const QRect handle = handleRect();
    const int y = int(event->position().y());
    if (handle.contains(event->position().toPoint())) {
        // Remembering where the handle was gripped keeps it from jumping: seized 10 pixels below
        // its top, it stays 10 pixels under the pointer.
        m_grab = y - handle.top();
        setSliderDown(true);
    } else if (!handle.isNull()) {
        // Pages towards the pointer, one step per click.
        triggerAction(y < handle.top() ? SliderPageStepSub : SliderPageStepAdd);
    }
    update();
    event->accept();
}

void ThinScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_grab < 0) return QScrollBar::mouseMoveEvent(event);
    setValue(valueAt(int(event->position().y()) - m_grab));
    event->accept();
}

void ThinScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_grab < 0) return QScrollBar::mouseReleaseEvent(event);
    m_grab = -1;
    setSliderDown(false);
    update();
    event->accept();
}

QScrollArea* clearScrollArea(QWidget* content, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    ThinScrollBar::install(area);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area takes ownership of the content, which follows the viewport's width because the area
    // is resizable.
    area->setWidget(content);
    // After setWidget(), which turns the content's background filling on.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}
