#pragma once

#include "System/HotkeyGrabber.h"

#include <QAbstractNativeEventFilter>

#include <xcb/xcb.h>

#include <utility>
#include <vector>

// The hot key as a passive key grab on the root window of Qt's X connection. The grab is taken
// once per lock-mask variant (none, Caps Lock, the Num Lock modifier of the current modifier
// mapping, both) so the shortcut works whatever lock is on; each grab is a checked request, so a
// combination another client holds is reported as refused. Presses reach us through Qt's event
// stream, on the main thread. Command is Super (Mod4), option Alt (Mod1).
class X11HotkeyGrabber final : public HotkeyGrabber, public QAbstractNativeEventFilter {
public:
    X11HotkeyGrabber();
    ~X11HotkeyGrabber() override;

    bool grab(quint32 keyCode, quint32 hotkeyModifiers) override;
    void ungrab() override;
    std::optional<quint32> keyCode(quint32 nativeScanCode, quint32 nativeKeysym) const override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // X modifier bits for a hot-key modifier mask.
    static quint16 xModifiers(quint32 hotkeyModifiers);

private:
    bool m_filterInstalled = false;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycode = 0;
    quint16 m_modifiers = 0;
    quint16 m_lockMask = 0;
    bool m_held = false;
    std::vector<std::pair<xcb_keycode_t, quint16>> m_grabs;
};
