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
} // namespace X11Display
