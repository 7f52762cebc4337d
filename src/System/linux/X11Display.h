#pragma once

#include <xcb/xcb.h>

#include <QString>

// Access to the X11 display the application runs on, shared by the X11 roles.
namespace X11Display {
// Qt's own connection when the application runs on the xcb platform; nullptr otherwise (offscreen,
// Wayland, no display).
xcb_connection_t* qtConnection();
// The root window of Qt's connection's default screen; 0 without one.
xcb_window_t rootWindow();
// Interns an atom on Qt's connection; 0 on failure.
xcb_atom_t atom(const char* name);
// Whether a window manager runs (the root window names its _NET_SUPPORTING_WM_CHECK window).
bool hasWindowManager();
// Asks for `window` to become the active window on the user's behalf: a _NET_ACTIVE_WINDOW
// message with source indication 2 (a pager's), which focus-stealing prevention lets through;
// with no window manager, raised and given the input focus directly. `currentlyActive` is the
// active window the request replaces (0 for none).
void requestActivation(xcb_window_t window, xcb_window_t currentlyActive);
} // namespace X11Display
