#include "System/linux/X11OutsideClickMonitor.h"

#include "System/linux/X11EventConnection.h"

#include <xcb/xinput.h>

X11OutsideClickMonitor::X11OutsideClickMonitor(qint64 ownProcessID) : m_ownProcessID(ownProcessID) {}

std::shared_ptr<FocusEventMonitor::Token> X11OutsideClickMonitor::addMouseDownMonitor(std::function<void()> handler) {
    std::shared_ptr<X11EventConnection> source = X11EventConnection::open();
    if (!source) return nullptr;
    const auto opcode = source->selectRawEvents(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS);
    if (!opcode) return nullptr;
    const qint64 ownPID = m_ownProcessID;
    X11EventConnection* connection = source.get();
    source->listen([connection, opcode = *opcode, ownPID, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension != opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return;
        const auto* button = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
        if (button->detail != 1 && button->detail != 3) return; // left and right only
        if (connection->pointerIsOverWindowOf(ownPID)) return;
        handler();
    });
    return source;
}
