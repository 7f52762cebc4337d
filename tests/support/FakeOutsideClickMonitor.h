#pragma once

#include "System/OutsideClickMonitor.h"

// An outside-click source a test fires by hand; it knows whether a monitor is still held.
class FakeOutsideClickMonitor final : public OutsideClickMonitor {
public:
    std::shared_ptr<FocusEventMonitor::Token> addMouseDownMonitor(std::function<void()> h) override {
        ++installs;
        if (!available) return nullptr;
        handler = std::move(h);
        auto token = std::make_shared<FocusEventMonitor::Token>();
        held = token;
        return token;
    }
    bool isInstalled() const { return !held.expired(); }
    // A press aimed at another application; reaches the handler only while a monitor is held.
    void press() {
        if (isInstalled() && handler) handler();
    }

    bool available = true;
    int installs = 0;
    std::function<void()> handler;
    std::weak_ptr<FocusEventMonitor::Token> held;
};
