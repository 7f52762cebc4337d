/*
 * Opens a private X connection, lets the caller select events on it, then turns socket activity
 * into handler calls on the Qt event loop. The order matters: open, select, then listen, which
 * flushes the selections and starts the notifier. The drain step empties xcb's queue each time.
 * The window queries use the same connection, so a handler can ask about the pointer or the focus
 * while it deals with an event; these are blocking round trips.
 */
#include "System/linux/X11EventConnection.h"

#include <xcb/xinput.h>

#include <QTimer>

#include <cstdlib>
#include <cstring>

std::unique_ptr<X11EventConnection> X11EventConnection::open() {
    if (!std::getenv("DISPLAY")) return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // On failure xcb_connect returns a connection object in an error state, which still has to be
    // disconnected.
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen that $DISPLAY named; for screen 1 the iterator advances once. If it runs
    // out first, there is no such root to use.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11EventConnection>(new X11EventConnection(connection, it.data->root));
}

X11EventConnection::X11EventConnection(xcb_connection_t* connection, xcb_window_t root)
    : m_connection(connection), m_root(root) {
    m_pidAtom = atom("_NET_WM_PID");
}

X11EventConnection::~X11EventConnection() {
    // The notifier watches the connection's socket, so it must go before the disconnect closes
    // that descriptor.
    m_notifier.reset();
    xcb_disconnect(m_connection);
}

xcb_atom_t X11EventConnection::atom(const char* name) const {
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}

std::optional<uint8_t> X11EventConnection::selectRawEvents(uint32_t mask) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present) return std::nullopt;
    // A client has to announce its XInput version before it uses version 2 requests. It announces
    // 2.2 and accepts what the server answers from 2.1 up: 2.0 is refused.
    xcb_input_xi_query_version_reply_t* version =
        xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    // Raw events reach the root window whatever grabs are active only from XInput 2.1 on.
    const bool usable = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!usable) return std::nullopt;
    // The request expects the mask words directly after the header; the 1 in the header is their
    // count.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    // The checked form waits for the server's verdict, so a refused selection is reported here and
    // doesn't arrive later as an error event.
    xcb_generic_error_t* error =
        xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, m_root, 1, &selection.head));
    if (error) {
        std::free(error);
        return std::nullopt;
    }
    return extension->major_opcode;
}

std::shared_ptr<X11EventConnection> X11EventConnection::openRawInput(uint32_t mask, RawEventHandler onEvent) {
    std::shared_ptr<X11EventConnection> source = open();
    if (!source) return nullptr;
    const auto opcode = source->selectRawEvents(mask);
    if (!opcode) return nullptr;
    // The handler holds a plain pointer: a shared one stored inside the connection would keep it
    // alive forever.
    X11EventConnection* connection = source.get();
    source->listen([connection, opcode = *opcode, onEvent = std::move(onEvent)](xcb_generic_event_t* event) {
        // The top bit only marks events sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        // All extensions share the generic event type; the major opcode tells XInput's events from
        // the others.
        if (generic->extension != opcode) return;
        // Every raw device event has the same head.
        const auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
        onEvent(*connection, generic->event_type, raw->detail);
    });
    return source;
}

void X11EventConnection::listen(std::function<void(xcb_generic_event_t*)> onEvent) {
    m_onEvent = std::move(onEvent);
    // Sends selections still in the buffer; waiting on the socket alone would not send them.
    xcb_flush(m_connection);
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
    // The notifier is the context of this connection and of the timer below, so destroying it
    // cancels both.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { drain(); });
    // Events that xcb queued while it read replies never wake the notifier: take them on the next
    // turn of the loop, after the caller holds the source.
    QTimer::singleShot(0, m_notifier.get(), [this] { drain(); });
}

void X11EventConnection::drain() {
    // Round trips made by the handler may queue further events; take them all.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if (m_onEvent) m_onEvent(event);
        std::free(event);
    }
    // A broken connection can leave its socket readable, which would wake the notifier without
    // end.
    if (xcb_connection_has_error(m_connection) && m_notifier) m_notifier->setEnabled(false);
}

std::optional<qint64> X11EventConnection::windowPID(xcb_window_t window) {
    auto cookie = xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<qint64> pid;
    // A window without the property gives a reply of format 0, and so no process id.
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

bool X11EventConnection::pointerIsOverWindowOf(qint64 pid) {
    // Down from the root through the children that contain the pointer.
    xcb_window_t window = m_root;
    for (int depth = 0; depth < 32; ++depth) {
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, window), nullptr);
        // Each query names the direct child under the pointer, so the walk goes one level deeper
        // per round until a process id matches, no child is left, or 32 levels are done.
        if (!pointer) return false;
        const xcb_window_t child = pointer->child;
        std::free(pointer);
        if (child == XCB_WINDOW_NONE) return false;
        if (windowPID(child) == pid) return true;
        window = child;
    }
    return false;
}

std::optional<qint64> X11EventConnection::processOfInputFocus() {
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    if (!focus) return std::nullopt;
    xcb_window_t window = focus->focus;
    std::free(focus);
    // The focus is often on an inner window without a process id, so the search climbs through the
    // parents and stops before the root. A focus value that is no real window makes the requests
    // fail and gives no result.
    for (int depth = 0; window != XCB_WINDOW_NONE && window != m_root && depth < 32; ++depth) {
        if (auto pid = windowPID(window)) return pid;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree) return std::nullopt;
        window = tree->parent;
        std::free(tree);
    }
    return std::nullopt;
}
