#pragma once

#include "System/RunningApplication.h"

#include <memory>

// The application whose window is active on the desktop.
class FrontmostApplicationProviding {
public:
    virtual ~FrontmostApplicationProviding() = default;
    // Null when no window is active or its application is unknown.
    virtual std::shared_ptr<RunningApplication> frontmostApplication() = 0;
};
