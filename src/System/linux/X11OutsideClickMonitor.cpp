/*
 * Turns raw button presses from an X11EventConnection into handler calls, dropping other buttons
 * and presses over this process's own windows.
 */
#include "System/linux/X11OutsideClickMonitor.h"

#include "System/linux/X11EventConnection.h"

#include <xcb/xinput.h>

X11OutsideClickMonitor::X11OutsideClickMonitor(qint64 ownProcessID) : m_ownProcessID(ownProcessID) {}

std::shared_ptr<FocusEventMonitor::Token> X11OutsideClickMonitor::addMouseDownMonitor(std::function<void()> handler) {
    // Copied to a local so the callback captures the number, not this, and does not depend on the
    // monitor's lifetime.
    const qint64 ownPID = m_ownProcessID;
    return X11EventConnection::openRawInput(
        XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS,
        [ownPID, handler = std::move(handler)](X11EventConnection& connection, uint16_t type, uint32_t button) {
            if (type != XCB_INPUT_RAW_BUTTON_PRESS || (button != 1 && button != 3)) return; // left and right only
            if (connection.pointerIsOverWindowOf(ownPID)) return;
            handler();
        });
}
