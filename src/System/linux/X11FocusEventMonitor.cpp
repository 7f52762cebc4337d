#include "System/linux/X11FocusEventMonitor.h"

#include "System/linux/X11EventConnection.h"

#include <xcb/xinput.h>

X11FocusEventMonitor::X11FocusEventMonitor(qint64 ownProcessID) : m_ownProcessID(ownProcessID) {}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addInputReleaseMonitor(std::function<void()> handler) {
    std::shared_ptr<X11EventConnection> source = X11EventConnection::open();
    if (!source) return nullptr;
    const auto opcode =
        source->selectRawEvents(XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE);
    if (!opcode) return nullptr;
    const qint64 ownPID = m_ownProcessID;
    X11EventConnection* connection = source.get();
    source->listen([connection, opcode = *opcode, ownPID, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension != opcode) return;
        if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            if (connection->processOfInputFocus() == ownPID) return;
        } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
            const auto* button = reinterpret_cast<xcb_input_raw_button_release_event_t*>(event);
            if (button->detail != 1 && button->detail != 3) return; // left and right only
            if (connection->pointerIsOverWindowOf(ownPID)) return;
        } else {
            return;
        }
        handler();
    });
    return source;
}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addActivationObserver(std::function<void()> handler) {
    std::shared_ptr<X11EventConnection> source = X11EventConnection::open();
    if (!source) return nullptr;
    const xcb_atom_t activeWindow = source->atom("_NET_ACTIVE_WINDOW");
    // Our own connection's mask on the root; Qt's connection keeps its own.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(source->connection(), source->root(), XCB_CW_EVENT_MASK, &mask);
    source->listen([activeWindow, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeWindow) handler();
    });
    return source;
}
