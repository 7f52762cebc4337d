#pragma once

#include <QString>

// Under a Wayland session an X connection (XWayland) reaches only the X clients, so the X11
// roles (hot key, event posting) count as unavailable there.
inline bool isWaylandSession() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
