#pragma once

#include "System/CompositorStatus.h"

// A compositing manager runs when the selection _NET_WM_CM_S<screen number> has an owner
// (asked on Qt's connection at every call: a compositor may start or stop at any time).
class X11CompositorStatus final : public CompositorStatus {
public:
    bool isCompositing() override;
};
