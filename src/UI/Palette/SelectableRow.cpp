/*
 * Paints a rounded accent highlight while the row is selected and turns mouse input into signals.
 * A press only emits clicked(); the selected flag changes solely through setSelected(), which
 * repaints when the value really differs.
 */
#include "UI/Palette/SelectableRow.h"

#include "UI/Common/Theme.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal highlightRadius = 8;
constexpr qreal highlightOpacity = 0.24;
} // namespace

SelectableRow::SelectableRow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_Hover, false); }

void SelectableRow::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void SelectableRow::paintEvent(QPaintEvent*) {
    if (!m_selected) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Theme::fillRounded(painter, QRectF(rect()), highlightRadius, Theme::color(palette(), Theme::Role::accent, highlightOpacity));
}

// Reacts to the press, not the release. Other buttons go to QWidget, which ignores the event so
// that it can travel on to the parent.
void SelectableRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        event->accept();
        Q_EMIT clicked();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SelectableRow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    Q_EMIT contextMenuRequested(event->globalPos());
}
