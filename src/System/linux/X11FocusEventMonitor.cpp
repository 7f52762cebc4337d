/*
 * Reports input and activation outside this application as plain callbacks, each monitor on its
 * own X connection that the returned token keeps open. Releases are filtered by the process that
 * owns the focused window or the window under the pointer at the time the event is handled.
 * Activation is seen as a change of one root window property.
 */
#include "System/linux/X11FocusEventMonitor.h"

#include "System/linux/X11EventConnection.h"

#include <xcb/xinput.h>

X11FocusEventMonitor::X11FocusEventMonitor(qint64 ownProcessID) : m_ownProcessID(ownProcessID) {}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addInputReleaseMonitor(std::function<void()> handler) {
    // Copied so that the callback doesn't depend on this object's lifetime.
    const qint64 ownPID = m_ownProcessID;
    return X11EventConnection::openRawInput(
        XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE,
        [ownPID, handler = std::move(handler)](X11EventConnection& connection, uint16_t type, uint32_t detail) {
            if (type == XCB_INPUT_RAW_KEY_RELEASE) {
                // An unknown focus owner is an empty optional, which never equals the own id, so
                // the handler runs.
                if (connection.processOfInputFocus() == ownPID) return;
            } else if (type == XCB_INPUT_RAW_BUTTON_RELEASE) {
                if (detail != 1 && detail != 3) return; // left and right only
                if (connection.pointerIsOverWindowOf(ownPID)) return;
            } else {
                return;
            }
            handler();
        });
}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addActivationObserver(std::function<void()> handler) {
    std::shared_ptr<X11EventConnection> source = X11EventConnection::open();
    if (!source) return nullptr;
    const xcb_atom_t activeWindow = source->atom("_NET_ACTIVE_WINDOW");
    // Our own connection's mask on the root; Qt's connection keeps its own.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // This request is only queued; listen flushes it to the server.
    xcb_change_window_attributes(source->connection(), source->root(), XCB_CW_EVENT_MASK, &mask);
    source->listen([activeWindow, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeWindow) handler();
    });
    return source;
}
