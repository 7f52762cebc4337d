#pragma once

#include "System/EventPostingAccess.h"

// Event posting through the XTest extension: granted when Qt runs on an X display that offers
// XTest, outside a Wayland session. There is nothing to ask for, so the request only checks again.
class XTestEventPostingAccess final : public EventPostingAccess {
public:
    bool preflight() override;
    bool request() override { return preflight(); }
};
