#pragma once

#include "System/PanelWindowHooks.h"

// EWMH window states on Qt's X11 connection: _NET_WM_STATE_SKIP_TASKBAR, _SKIP_PAGER, _STICKY
// and _ABOVE (and _NET_WM_DESKTOP for all desktops), merged into the property of a window about to be mapped (Qt merges its own into
// it) or asked of the window manager for one already shown; activation through
// _NET_ACTIVE_WINDOW with source indication 2 (with no window manager, raise and focus).
class X11PanelWindowHooks final : public PanelWindowHooks {
public:
    void prepareForShowing(QWindow& window) override;
    void activate(QWindow& window) override;
};
