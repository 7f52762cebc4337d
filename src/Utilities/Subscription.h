/*
 * Holds a cancel callback that runs at most once, with ownership passing on by move.
 */
#pragma once

#include <functional>
#include <utility>

// A subscription to a Published value; unsubscribes when destroyed (or when cancel() is called).
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    // Ends the subscription held so far before taking over the other; the self-check keeps
    // self-assignment from cancelling it.
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { cancel(); }

    void cancel() {
        // Emptied before the call, so a nested or repeated cancel() does nothing.
        if (auto c = std::exchange(m_cancel, {})) c();
    }

private:
    std::function<void()> m_cancel;
};
