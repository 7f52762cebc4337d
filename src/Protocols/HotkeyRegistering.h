#pragma once

#include "Models/KeyboardShortcut.h"

#include <functional>

// The global hot key: one registration at a time, replaced by the next.
class HotkeyRegistering {
public:
    virtual ~HotkeyRegistering() = default;
    // Replaces the registered hot key; false when the system refused the combination (then no
    // hot key is registered).
    virtual bool registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> handler) = 0;
};
