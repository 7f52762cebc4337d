#pragma once

#include "System/PanelWindowHooks.h"

// Counts what the panel asked of the window manager.
class FakePanelWindowHooks final : public PanelWindowHooks {
public:
    void prepareForShowing(QWindow&) override { ++preparations; }
    void activate(QWindow&) override { ++activations; }

    int preparations = 0;
    int activations = 0;
};
