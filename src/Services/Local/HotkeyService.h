#pragma once

#include "Models/KeyboardShortcut.h"
#include "Protocols/HotkeyRegistering.h"
#include "System/HotkeyGrabber.h"

#include <QObject>

#include <functional>
#include <memory>

// The user's shortcut as the one system-wide hot key. Each press runs the handler of the current
// registration in a main-thread task of its own, after the press has been acknowledged.
class HotkeyService final : public QObject, public HotkeyRegistering {
    Q_OBJECT
public:
    // The one service of the process, over the real grabber; made on first use by the
    // composition root (LinuxSystem), which defines it.
    static HotkeyService& shared();
    explicit HotkeyService(std::shared_ptr<HotkeyGrabber> grabber);

    // Releases the registered hot key, then registers `shortcut` with `handler`. Returns whether
    // the system accepted it; after a refusal no hot key is registered and presses do nothing.
    bool registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> handler) override;
    bool isRegistered() const { return m_registered; }

private:
    std::shared_ptr<HotkeyGrabber> m_grabber;
    std::function<void()> m_handler;
    bool m_registered = false;
};
