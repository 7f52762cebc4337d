#pragma once

#include "Models/KeyboardShortcut.h"
#include "Protocols/HotkeyRegistering.h"
#include "System/linux/MacKeyCodeTable.h"

#include <QList>

#include <functional>
#include <optional>

// A hot key that refuses the combinations a test lists; press() calls the registered handler
// unless the hot key is suspended. Keys are named by keysym, as on a US keyboard.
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
    void suspend() override {
        ++suspensions;
        suspended = true;
    }
    bool resume() override {
        if (!suspended) return registered.has_value();
        suspended = false;
        if (registered && refused.contains(*registered)) registered.reset();
        return registered.has_value();
    }
    bool isSuspended() const override { return suspended; }
    std::optional<quint32> keyCode(quint32, quint32 nativeKeysym) const override {
        return MacKeyCodeTable::macKeyCode(nativeKeysym);
    }
    void press() {
        if (registered && handler && !suspended) handler();
    }

    QList<KeyboardShortcut> refused;
    QList<KeyboardShortcut> attempts;
    std::optional<KeyboardShortcut> registered;
    std::function<void()> handler;
    bool suspended = false;
    int suspensions = 0;
};
