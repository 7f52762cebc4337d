#include "System/linux/X11FocusEventMonitor.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

// One connection with a notifier on its socket; the handler sees each event.
class X11Source final : public FocusEventMonitor::Token {
public:
    X11Source(xcb_connection_t* connection, std::function<void(xcb_generic_event_t*)> onEvent)
        : m_connection(connection), m_onEvent(std::move(onEvent)),
          m_notifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &m_notifier, [this] { drain(); });
    }
    ~X11Source() override { xcb_disconnect(m_connection); }

    xcb_connection_t* connection() const { return m_connection; }

private:
    void drain() {
        // Round trips made by the handler may queue further events; take them all.
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            m_onEvent(event);
            free(event);
        }
        if (xcb_connection_has_error(m_connection)) m_notifier.setEnabled(false);
    }

    xcb_connection_t* m_connection;
    std::function<void(xcb_generic_event_t*)> m_onEvent;
    QSocketNotifier m_notifier;
};

xcb_connection_t* openConnection(xcb_window_t* root) {
    if (!std::getenv("DISPLAY")) return nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) xcb_disconnect(connection);
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    *root = it.data->root;
    return connection;
}

std::optional<qint64> windowPID(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    auto cookie = xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply) return std::nullopt;
    std::optional<qint64> pid;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    free(reply);
    return pid;
}

// The process that owns `window`, found on it or on the nearest ancestor that says.
std::optional<qint64> owningPIDUpwards(xcb_connection_t* connection, xcb_window_t window, xcb_window_t root,
                                       xcb_atom_t pidAtom) {
    for (int depth = 0; window != XCB_WINDOW_NONE && window != root && depth < 32; ++depth) {
        if (auto pid = windowPID(connection, window, pidAtom)) return pid;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        if (!tree) return std::nullopt;
        window = tree->parent;
        free(tree);
    }
    return std::nullopt;
}

// The process that owns the window under the pointer: down from the root through the children
// that contain the pointer, stopping at the first window that names its process.
std::optional<qint64> owningPIDUnderPointer(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t pidAtom) {
    xcb_window_t window = root;
    for (int depth = 0; depth < 32; ++depth) {
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr);
        if (!pointer) return std::nullopt;
        const xcb_window_t child = pointer->child;
        free(pointer);
        if (child == XCB_WINDOW_NONE) return std::nullopt;
        if (auto pid = windowPID(connection, child, pidAtom)) return pid;
        window = child;
    }
    return std::nullopt;
}

std::optional<qint64> owningPIDOfFocus(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t pidAtom) {
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!focus) return std::nullopt;
    const xcb_window_t window = focus->focus;
    free(focus);
    return owningPIDUpwards(connection, window, root, pidAtom);
}
} // namespace

X11FocusEventMonitor::X11FocusEventMonitor(qint64 ownProcessID) : m_ownProcessID(ownProcessID) {}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addInputReleaseMonitor(std::function<void()> handler) {
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_connection_t* connection = openConnection(&root);
    if (!connection) return nullptr;

    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    xcb_input_xi_query_version_reply_t* version =
        extension && extension->present
            ? xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr)
            : nullptr;
    // Raw events reach the root window whatever grabs are active only from XInput 2.1 on.
    const bool usable = version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    free(version);
    if (!usable) {
        xcb_disconnect(connection);
        return nullptr;
    }
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE};
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &selection.head));
    if (error) {
        free(error);
        xcb_disconnect(connection);
        return nullptr;
    }
    const uint8_t opcode = extension->major_opcode;
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    const qint64 ownPID = m_ownProcessID;
    auto onEvent = [connection, root, opcode, pidAtom, ownPID, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
        if (generic->extension != opcode) return;
        std::optional<qint64> owner;
        if (generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            owner = owningPIDOfFocus(connection, root, pidAtom);
        } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_RELEASE) {
            const auto* button = reinterpret_cast<xcb_input_raw_button_release_event_t*>(event);
            if (button->detail != 1 && button->detail != 3) return; // left and right only
            owner = owningPIDUnderPointer(connection, root, pidAtom);
        } else {
            return;
        }
        if (owner && *owner == ownPID) return;
        handler();
    };
    xcb_flush(connection);
    return std::make_shared<X11Source>(connection, std::move(onEvent));
}

std::shared_ptr<FocusEventMonitor::Token> X11FocusEventMonitor::addActivationObserver(std::function<void()> handler) {
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_connection_t* connection = openConnection(&root);
    if (!connection) return nullptr;
    const xcb_atom_t activeWindow = internAtom(connection, "_NET_ACTIVE_WINDOW");
    // Our own connection's mask on the root; Qt's connection keeps its own.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    auto onEvent = [activeWindow, handler = std::move(handler)](xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        if (reinterpret_cast<xcb_property_notify_event_t*>(event)->atom == activeWindow) handler();
    };
    return std::make_shared<X11Source>(connection, std::move(onEvent));
}
