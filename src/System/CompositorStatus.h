#pragma once

// Whether a compositing manager runs, so a window's transparent pixels show what lies behind it.
class CompositorStatus {
public:
    virtual ~CompositorStatus() = default;
    virtual bool isCompositing() = 0;
};
