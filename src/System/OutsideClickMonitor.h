#pragma once

#include "System/FocusEventMonitor.h"

#include <functional>
#include <memory>

// Presses of the left or right mouse button over windows of other applications (presses over
// this application's own windows are not reported). Callbacks run on the main thread.
class OutsideClickMonitor {
public:
    virtual ~OutsideClickMonitor() = default;
    // Installed for as long as the token is held; null when it could not be installed.
    virtual std::shared_ptr<FocusEventMonitor::Token> addMouseDownMonitor(std::function<void()> handler) = 0;
};
