#pragma once

#include "Models/KeyboardShortcut.h"
#include "Protocols/HotkeyRegistering.h"
#include "System/HotkeyGrabber.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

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
    void suspend() override;
    bool resume() override;
    bool isSuspended() const override { return m_suspended; }
    std::optional<quint32> keyCode(quint32 nativeScanCode, quint32 nativeKeysym) const override;
    // Whether the last registration was accepted (it is held unless suspended).
    bool isRegistered() const { return m_registered; }

private:
    bool grab();

    std::shared_ptr<HotkeyGrabber> m_grabber;
    std::function<void()> m_handler;
    std::optional<KeyboardShortcut> m_shortcut;
    bool m_registered = false;
    bool m_held = false;
    bool m_suspended = false;
};
