#pragma once

#include "System/FocusEventMonitor.h"

#include <xcb/xcb.h>

#include <QSocketNotifier>
#include <QtGlobal>

#include <functional>
#include <optional>

// A connection to the X server of its own, for event sources that must not change the event
// masks of Qt's connection; a notifier on its socket hands each event to a handler on the main
// thread. Holding it keeps the source installed; dropping it closes the connection.
class X11EventConnection final : public FocusEventMonitor::Token {
public:
    // Opens a connection to $DISPLAY; nullptr without a display.
    static std::unique_ptr<X11EventConnection> open();
    ~X11EventConnection() override;
    X11EventConnection(const X11EventConnection&) = delete;
    X11EventConnection& operator=(const X11EventConnection&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t atom(const char* name) const;

    // Selects XInput 2.1 raw events (`mask`, of XCB_INPUT_XI_EVENT_MASK_RAW_*) on the root window
    // for all master devices; the extension's opcode, or nothing when the server lacks XInput 2.1.
    std::optional<uint8_t> selectRawEvents(uint32_t mask);

    // A connection that hands each XInput 2.1 raw event of `mask` (XCB_INPUT_XI_EVENT_MASK_RAW_*)
    // on the root window to `onEvent`, with its type (XCB_INPUT_RAW_*) and detail (the key code
    // or the button); nullptr without a display or XInput 2.1.
    using RawEventHandler = std::function<void(X11EventConnection& connection, uint16_t type, uint32_t detail)>;
    static std::shared_ptr<X11EventConnection> openRawInput(uint32_t mask, RawEventHandler onEvent);

    // Starts handing events to `onEvent`; call once, after the selections are made.
    void listen(std::function<void(xcb_generic_event_t*)> onEvent);

    // Whether the window under the pointer, or any window above it up to the root (an icon
    // embedded in a tray is the tray's child), is one of the process `pid`.
    bool pointerIsOverWindowOf(qint64 pid);
    // The process that owns the window with the input focus, found on it or its nearest ancestor.
    std::optional<qint64> processOfInputFocus();

private:
    X11EventConnection(xcb_connection_t* connection, xcb_window_t root);
    void drain();
    std::optional<qint64> windowPID(xcb_window_t window);

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
    std::function<void(xcb_generic_event_t*)> m_onEvent;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
