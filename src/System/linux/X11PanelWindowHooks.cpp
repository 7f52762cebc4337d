/*
 * Makes a window behave as a panel and brings it to the front, using EWMH properties and messages
 * on Qt's X connection. prepareForShowing writes the properties itself while the window is hidden,
 * and sends client messages to the root window once it is visible, since the window manager then
 * owns those states. activate looks up the active window and passes it on with the request.
 * Without an X connection both do nothing.
 */
#include "System/linux/X11PanelWindowHooks.h"

#include "System/linux/X11Display.h"

#include <QList>
#include <QWindow>

#include <cstdlib>

namespace {
constexpr const char* panelStates[] = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                                       "_NET_WM_STATE_STICKY", "_NET_WM_STATE_ABOVE"};

// Reads the atoms already in the property so the caller can add to them. A missing property,
// another type or a failed request gives an empty list.
QList<xcb_atom_t> currentStates(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    QList<xcb_atom_t> atoms;
    auto cookie = xcb_get_property(c, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes and an atom takes four, so 12 bytes give 3 atoms.
        atoms = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}
// EWMH's desktop number for a window shown on all desktops.
constexpr uint32_t allDesktops = 0xFFFFFFFF;

// EWMH requests go to the root window with both substructure masks, which is where the window
// manager listens for them.
void sendToWindowManager(xcb_connection_t* c, const xcb_client_message_event_t& event) {
    xcb_send_event(c, 0, X11Display::rootWindow(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}
} // namespace

void X11PanelWindowHooks::prepareForShowing(QWindow& window) {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c) return;
    // winId() creates the native window if there is none yet, so the properties have a window to
    // go on.
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t property = X11Display::atom("_NET_WM_STATE");
    // Window managers without _NET_WM_STATE_STICKY (openbox) keep a window on every desktop by
    // this desktop number.
    const xcb_atom_t desktop = X11Display::atom("_NET_WM_DESKTOP");
    if (!window.isVisible()) {
        // A withdrawn window's states are read by the window manager when it is mapped.
        QList<xcb_atom_t> atoms = currentStates(c, id, property);
        for (const char* name : panelStates) {
            const xcb_atom_t state = X11Display::atom(name);
            // States already present are not added twice, and an atom that could not be obtained
            // is skipped.
            if (state && !atoms.contains(state)) atoms.append(state);
        }
        // Replace mode overwrites the whole property, which is why the list starts from the
        // current states.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(atoms.size()), atoms.constData());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    } else {
        for (const char* name : panelStates) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = id;
            event.type = property;
            event.data.data32[0] = 1; // add
            event.data.data32[1] = X11Display::atom(name);
            event.data.data32[3] = 2; // on the user's behalf
            sendToWindowManager(c, event);
        }
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = desktop;
        event.data.data32[0] = allDesktops;
        // The source indication again; in a desktop message it is the second value, in a state
        // message the fourth.
        event.data.data32[1] = 2;
        sendToWindowManager(c, event);
    }
    xcb_flush(c);
}

void X11PanelWindowHooks::activate(QWindow& window) {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c) return;
    // Stays 0 when the property is absent or unreadable, and the activation is requested all the
    // same.
    xcb_window_t active = 0;
    auto cookie = xcb_get_property(c, 0, X11Display::rootWindow(), X11Display::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr)) {
        if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
            active = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        std::free(reply);
    }
    X11Display::requestActivation(static_cast<xcb_window_t>(window.winId()), active);
}
