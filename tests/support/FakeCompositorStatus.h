/*
 * A compositor check answered by a test's flag, initially true.
 */
#pragma once

#include "System/CompositorStatus.h"

class FakeCompositorStatus final : public CompositorStatus {
public:
    bool isCompositing() override { return compositing; }
    bool compositing = true;
};
