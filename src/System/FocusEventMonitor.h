#pragma once

#include <functional>
#include <memory>

// The two event sources of focus tracking: releases of keys and mouse buttons aimed at other
// applications, and changes of the active window. Callbacks run on the main thread.
class FocusEventMonitor {
public:
    // Keeps a source installed for as long as it is held.
    class Token {
    public:
        virtual ~Token() = default;
    };

    virtual ~FocusEventMonitor() = default;
    // Key-up, left- and right-button-up events outside this application's own windows. Null when
    // the source could not be installed.
    virtual std::shared_ptr<Token> addInputReleaseMonitor(std::function<void()> handler) = 0;
    // Every change of the active window.
    virtual std::shared_ptr<Token> addActivationObserver(std::function<void()> handler) = 0;
};
