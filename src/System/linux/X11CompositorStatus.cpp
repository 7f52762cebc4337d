/*
 * Takes the screen number from the display name and asks the server who owns that screen's
 * compositor selection, waiting for each reply.
 */
#include "System/linux/X11CompositorStatus.h"

#include "System/linux/X11Display.h"

#include <QByteArray>

#include <cstdlib>

bool X11CompositorStatus::isCompositing() {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c) return false;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read $DISPLAY: ":0.1" gives screen 1 and the selection _NET_WM_CM_S1.
    if (!xcb_parse_display(nullptr, &host, &display, &screen)) screen = 0;
    std::free(host);
    const xcb_atom_t selection = X11Display::atom(QByteArray("_NET_WM_CM_S" + QByteArray::number(screen)).constData());
    if (!selection) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}
