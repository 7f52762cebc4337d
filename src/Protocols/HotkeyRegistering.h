#pragma once

#include "Models/KeyboardShortcut.h"

#include <functional>
#include <optional>

// The global hot key: one registration at a time, replaced by the next.
class HotkeyRegistering {
public:
    virtual ~HotkeyRegistering() = default;
    // Replaces the registered hot key; false when the system refused the combination (then no
    // hot key is registered). While suspended the combination is only checked, and taken at
    // resume().
    virtual bool registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> handler) = 0;
    // Lets go of the combination while the shortcut recorder listens, so a press of it reaches
    // the recorder; the registration is kept.
    virtual void suspend() = 0;
    // Takes the registered combination again; false when it is not held afterwards (refused
    // before, or taken by another client meanwhile). Nothing while not suspended.
    virtual bool resume() = 0;
    virtual bool isSuspended() const = 0;
    // The macOS key code of a key the keyboard reported (its native key code, 0 when unknown,
    // and the symbol it produced); none for a key without one.
    virtual std::optional<quint32> keyCode(quint32 nativeScanCode, quint32 nativeKeysym) const = 0;
};
