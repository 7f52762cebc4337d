/*
 * Stores the handlers it is given so that a test can run them directly through releaseInput() and
 * activate(); before registration those calls do nothing.
 */
#pragma once

#include "System/FocusEventMonitor.h"

#include <functional>
#include <memory>

// Event sources a test fires by hand.
class FakeFocusEvents final : public FocusEventMonitor {
public:
    // An unavailable monitor returns null and keeps any earlier handler, but the attempt still
    // counts.
    std::shared_ptr<Token> addInputReleaseMonitor(std::function<void()> handler) override {
        ++monitorInstalls;
        if (!monitorAvailable) return nullptr;
        inputRelease = std::move(handler);
        return std::make_shared<Token>();
    }
    std::shared_ptr<Token> addActivationObserver(std::function<void()> handler) override {
        ++observerInstalls;
        activation = std::move(handler);
        // The token has no link back to this object, so dropping it leaves the handler installed.
        return std::make_shared<Token>();
    }
    void releaseInput() { if (inputRelease) inputRelease(); }
    void activate() { if (activation) activation(); }

    bool monitorAvailable = true;
    int monitorInstalls = 0;
    int observerInstalls = 0;
    std::function<void()> inputRelease;
    std::function<void()> activation;
};
