#pragma once

#include "Utilities/ObservableObject.h"
#include "Utilities/Subscription.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <utility>

// A published property: every assignment (also of an equal value) is announced to the owner's
// objectWillChange() and to each subscriber before the value is stored, so a subscriber gets
// the new value as its argument while the property itself still reads the previous one.
// A new subscriber receives the current value at once.
template <typename T>
class Published {
public:
    using Handler = std::function<void(const T&)>;

    explicit Published(T initial = T{}) : m_value(std::move(initial)) {}
    Published(ObservableObject* owner, T initial = T{}) : m_owner(owner), m_value(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return m_value; }
    const T& operator()() const { return m_value; }
    const T* operator->() const { return &m_value; }

    void set(T value) {
        if (m_owner) Q_EMIT m_owner->objectWillChange();
        // Copy the handlers: a handler may subscribe or unsubscribe while we announce.
        auto handlers = m_subscribers->handlers;
        for (auto& [id, handler] : handlers) {
            if (m_subscribers->handlers.count(id)) handler(value);
        }
        m_value = std::move(value);
    }
    Published& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    [[nodiscard]] Subscription subscribe(Handler handler) {
        Subscription subscription = subscribeToAssignments(handler);
        handler(m_value);
        return subscription;
    }
    // Only the assignments after this call; the current value is not given.
    [[nodiscard]] Subscription subscribeToAssignments(Handler handler) {
        const auto id = m_subscribers->nextID++;
        m_subscribers->handlers.emplace(id, std::move(handler));
        std::weak_ptr<Subscribers> weak = m_subscribers;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) s->handlers.erase(id);
        });
    }

private:
    struct Subscribers {
        std::map<quint64, Handler> handlers;
        quint64 nextID = 0;
    };
    QPointer<ObservableObject> m_owner;
    T m_value;
    std::shared_ptr<Subscribers> m_subscribers = std::make_shared<Subscribers>();
};
