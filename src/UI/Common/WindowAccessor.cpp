/*
 * Finds the native window around an invisible widget and hands it to a callback. Construction,
 * showing and reparenting all go through report(), which queues the lookup so that it sees the
 * hierarchy as it stands on a later turn.
 */
#include "UI/Common/WindowAccessor.h"

#include <QEvent>
#include <QPointer>
#include <QWindow>

WindowAccessor::WindowAccessor(std::function<void(QWindow*)> onResolve, QWidget* parent)
    : QWidget(parent), m_onResolve(std::move(onResolve)) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    report();
}

void WindowAccessor::report() {
    // Guards the queued call against a widget destroyed before its turn.
    QPointer<WindowAccessor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self || !self->m_onResolve) return;
            QWidget* top = self->window();
            self->m_onResolve(top ? top->windowHandle() : nullptr);
        },
        Qt::QueuedConnection);
}

void WindowAccessor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange) report();
}

void WindowAccessor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    report();
}
