#pragma once

#include "Models/KeyboardShortcut.h"
#include "Protocols/HotkeyRegistering.h"

#include <QList>

#include <functional>
#include <optional>

// A hot key that refuses the combinations a test lists; press() calls the registered handler.
class FakeHotkey final : public HotkeyRegistering {
public:
    bool registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> h) override {
        attempts.append(shortcut);
        handler = std::move(h);
        registered.reset();
        if (refused.contains(shortcut)) return false;
        registered = shortcut;
        return true;
    }
    void press() {
        if (registered && handler) handler();
    }

    QList<KeyboardShortcut> refused;
    QList<KeyboardShortcut> attempts;
    std::optional<KeyboardShortcut> registered;
    std::function<void()> handler;
};
