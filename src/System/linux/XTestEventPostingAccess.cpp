/*
 * Allows posting when Qt's X connection is free of errors, the session is not Wayland and the
 * server offers XTest.
 */
#include "System/linux/XTestEventPostingAccess.h"

#include "System/linux/WaylandSession.h"
#include "System/linux/X11Display.h"

#include <xcb/xtest.h>

bool XTestEventPostingAccess::preflight() {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c || isWaylandSession() || xcb_connection_has_error(c)) return false;
    // xcb owns this cached reply, so it must not be freed.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_test_id);
    return extension && extension->present;
}
