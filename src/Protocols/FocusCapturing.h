#pragma once

#include "Models/FocusedTarget.h"

#include <memory>

class RunningApplication;

// What the state hub needs of the accessibility service to find an insertion target.
class FocusCapturing {
public:
    virtual ~FocusCapturing() = default;
    // The element with the desktop-wide keyboard focus; null when there is none. Not checked
    // for belonging to another application.
    virtual std::shared_ptr<FocusedTarget> captureFocusedTarget() = 0;
    // The element focused inside that application; null when there is none.
    virtual std::shared_ptr<FocusedTarget> captureFocusedTarget(const std::shared_ptr<RunningApplication>& application) = 0;
    // The application-level target, always produced.
    virtual std::shared_ptr<FocusedTarget> applicationFallbackTarget(const std::shared_ptr<RunningApplication>& application) = 0;
};
