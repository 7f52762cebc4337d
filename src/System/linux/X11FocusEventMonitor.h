#pragma once

#include "System/FocusEventMonitor.h"

#include <QtGlobal>

// Focus-tracking sources on X11, each on a connection of its own so Qt's event masks stay as
// they are: XInput 2 raw key and button releases on the root window (skipped when the window
// under the pointer, or the focused window, belongs to this process), and changes of the root
// window's _NET_ACTIVE_WINDOW property.
class X11FocusEventMonitor final : public FocusEventMonitor {
public:
    // `ownProcessID`: windows whose _NET_WM_PID is this id are this application's own.
    explicit X11FocusEventMonitor(qint64 ownProcessID);

    std::shared_ptr<Token> addInputReleaseMonitor(std::function<void()> handler) override;
    std::shared_ptr<Token> addActivationObserver(std::function<void()> handler) override;

private:
    qint64 m_ownProcessID;
};
