#pragma once

#include "System/HotkeyGrabber.h"
#include "System/linux/MacKeyCodeTable.h"

#include <QList>

#include <optional>
#include <utility>

// A hot-key grab in memory. Combinations in `refused` are held by "another application".
// press() delivers a press of the held combination, as the system would.
class FakeHotkeyGrabber final : public HotkeyGrabber {
public:
    using Combination = std::pair<quint32, quint32>;  // key code, hot-key modifiers

    QList<Combination> refused;
    std::optional<Combination> held;
    QList<QString> calls;  // "grab k m", "ungrab"

    bool grab(quint32 keyCode, quint32 modifiers) override {
        calls.append(QStringLiteral("grab %1 %2").arg(keyCode).arg(modifiers, 0, 16));
        if (held) return false;  // the service must release first
        if (refused.contains(Combination{keyCode, modifiers})) return false;
        held = Combination{keyCode, modifiers};
        return true;
    }
    void ungrab() override {
        calls.append(QStringLiteral("ungrab"));
        held.reset();
    }
    // A US keyboard that names its keys by keysym only.
    std::optional<quint32> keyCode(quint32, quint32 nativeKeysym) const override {
        return MacKeyCodeTable::macKeyCode(nativeKeysym);
    }
    // Returns whether the combination was held (and so delivered).
    bool press(quint32 keyCode, quint32 modifiers) const {
        if (!held || *held != Combination{keyCode, modifiers}) return false;
        notifyPressed();
        return true;
    }
};
