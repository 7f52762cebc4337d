/*
 * Wraps the xcb calls that need Qt's own connection. Each helper fetches that connection anew and
 * returns a zero, false or null result when there is none, so callers can use them on any
 * platform. The queries wait for the server's reply, while an activation request is only sent,
 * with no report of whether it was granted.
 */
#include "System/linux/X11Display.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace X11Display {
xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = qtConnection();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = qtConnection();
    if (!c) return 0;
    // The 0 lets the server create a name it doesn't know yet, so a result of 0 means that the
    // request failed, not that the name is unused.
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return 0;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

bool hasWindowManager() {
    xcb_connection_t* c = qtConnection();
    if (!c) return false;
    // The length is counted in 32-bit units: 1 asks for the four bytes of one window id.
    auto cookie = xcb_get_property(c, 0, rootWindow(), atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    const bool present = reply && reply->type != XCB_NONE && xcb_get_property_value_length(reply) >= 4;
    std::free(reply);
    return present;
}

void requestActivation(xcb_window_t window, xcb_window_t currentlyActive) {
    xcb_connection_t* c = qtConnection();
    if (!c || !window) return;
    if (hasWindowManager()) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_ACTIVE_WINDOW");
        event.data.data32[0] = 2; // on the user's behalf, like a pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = currentlyActive;
        // The message goes to the root with the substructure masks because the window manager is
        // the client that selects those events there.
        xcb_send_event(c, 0, rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
    // No reply is awaited above, so without the flush the requests could stay in xcb's buffer.
    xcb_flush(c);
}
} // namespace X11Display
