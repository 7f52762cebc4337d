/*
 * Turns change announcements into renders of one view. Each observed object leads to
 * scheduleRender(), which queues a single call and raises a shared flag; the queued call lowers
 * the flag through renderNow() and runs the render function. The static setters are for use inside
 * that function and skip values that are already in place.
 */
#include "UI/Common/ViewObserver.h"

#include "State/AppState.h"

ViewObserver::ViewObserver(QWidget* view, std::function<void()> render) : m_view(view), m_render(std::move(render)) {}

ViewObserver::~ViewObserver() {
    for (const auto& connection : m_connections) QObject::disconnect(connection);
}

void ViewObserver::observe(ObservableObject* object) {
    if (!object || !m_view) return;
    // The view is the connection's context, so the connection ends with the view; the destructor
    // covers an observer that goes first.
    m_connections.push_back(QObject::connect(object, &ObservableObject::objectWillChange, m_view, [this] { scheduleRender(); }));
}

void ViewObserver::observeHub(AppState& appState) {
    observe(&appState);
    observe(&appState.shareGate());
    observe(&appState.preferences());
    observe(&appState.permissions());
    observe(appState.authService().announcer());
    observe(appState.libraryStore().announcer());
    observe(appState.recents().announcer());
}

void ViewObserver::scheduleRender() {
    if (!m_view || *m_pending) return;
    *m_pending = true;
    QPointer<QWidget> view = m_view;
    // The weak pointer expires with the observer, which tells the queued call whether its captured
    // `this` still exists. A flag already lowered by a direct renderNow() makes the queued call do
    // nothing.
    std::weak_ptr<bool> pending = m_pending;
    QMetaObject::invokeMethod(
        m_view,
        [this, view, pending] {
            const auto stillPending = pending.lock();
            if (!view || !stillPending || !*stillPending) return;
            renderNow();
        },
        Qt::QueuedConnection);
}

// The flag is lowered before rendering, so a change announced during the render can queue another
// one.
void ViewObserver::renderNow() {
    *m_pending = false;
    if (m_view && m_render) m_render();
}

void ViewObserver::setText(QLineEdit* edit, const QString& text) {
    if (edit && edit->text() != text) edit->setText(text);
}

void ViewObserver::setVisible(QWidget* widget, bool visible) {
    // isHidden() is the widget's own setting. isVisible() is also false under a parent that is not
    // shown, and a request to hide such a child would be skipped.
    if (widget && widget->isHidden() == visible) widget->setVisible(visible);
}

void ViewObserver::setEnabled(QWidget* widget, bool enabled) {
    if (widget && widget->isEnabled() != enabled) widget->setEnabled(enabled);
}

void ViewObserver::setToolTip(QWidget* widget, const QString& text) {
    if (widget && widget->toolTip() != text) widget->setToolTip(text);
}
