#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

// One system-wide hot key: a macOS virtual key code with the hot-key modifier mask (command
// 0x100, shift 0x200, option 0x800, control 0x1000).
class HotkeyGrabber {
public:
    virtual ~HotkeyGrabber() = default;
    // Takes the combination; false when the system refuses it (another client holds it, the key
    // has no counterpart here, or there is no display). Nothing is held after a refusal.
    virtual bool grab(quint32 keyCode, quint32 hotkeyModifiers) = 0;
    // Releases what grab() took; nothing when nothing is held.
    virtual void ungrab() = 0;
    // The macOS key code of a key this keyboard reported, by its native key code when there is
    // one (the key's own, unshifted symbol), else by the symbol it produced; the inverse of what
    // grab() does. None for a key without a macOS key code.
    virtual std::optional<quint32> keyCode(quint32 nativeScanCode, quint32 nativeKeysym) const = 0;
    // Called on the main thread for each press of the held combination.
    void setPressHandler(std::function<void()> handler) { m_pressHandler = std::move(handler); }

protected:
    void notifyPressed() const {
        if (m_pressHandler) m_pressHandler();
    }

private:
    std::function<void()> m_pressHandler;
};
