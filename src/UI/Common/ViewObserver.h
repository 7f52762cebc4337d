#pragma once

#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppState;

// A view's subscriptions. Every announcement it observes (objectWillChange of an object, or an
// assignment of one published value) asks for one render() on a later turn of the event loop:
// announcements come before the new value is stored, and a burst of them renders once. Holds the
// view through QPointer: nothing runs for a view that is gone.
//
// The render updates a child only when its value changed (setIfChanged below), so the caret,
// the selection, the scroll position and the keyboard focus survive a re-render.
class ViewObserver {
public:
    ViewObserver(QWidget* view, std::function<void()> render);
    ~ViewObserver();
    ViewObserver(const ViewObserver&) = delete;
    ViewObserver& operator=(const ViewObserver&) = delete;

    // Renders on every announcement of the object; none is ignored.
    void observe(ObservableObject* object);
    // Renders on every assignment of the value (not on the current value given at subscribing).
    template <typename T>
    void observe(Published<T>& value) {
        m_subscriptions.push_back(value.subscribeToAssignments([this](const T&) { scheduleRender(); }));
    }
    // The hub and the services whose announcements every view of the system follows: the state
    // itself, its share gate, the preferences, the permissions, the account, the library and the
    // recent uses.
    void observeHub(AppState& appState);

    // Asks for one render on a later turn; further requests before it runs add nothing.
    void scheduleRender();
    // Renders at once (the first render of a view, or a test).
    void renderNow();
    bool renderPending() const { return *m_pending; }

    // Updates that leave an unchanged child alone.
    static void setText(QLineEdit* edit, const QString& text);
    static void setVisible(QWidget* widget, bool visible);
    static void setEnabled(QWidget* widget, bool enabled);
    static void setToolTip(QWidget* widget, const QString& text);

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_render;
    std::shared_ptr<bool> m_pending = std::make_shared<bool>(false);
    std::vector<QMetaObject::Connection> m_connections;
    std::vector<Subscription> m_subscriptions;
};
