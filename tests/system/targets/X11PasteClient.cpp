// A bare X11 client for the paste tests, with no toolkit:
//   target MODE: a window that, on Control+V, asks for the clipboard's UTF8_STRING at once
//     ("ask"), after a delay ("late:MS"), never ("never"), or quits ("quit"); or, after a delay, asks
//     for a format nobody offers and, refused, for UTF8_STRING 50 ms later ("fallback:MS"), as a
//     browser asks for "text/plain;charset=utf-8" first; each line it prints
//     is JSON: {"ready":..,"window":..}, {"stroke":true}, {"pasted":TEXT}.
//   manager: a clipboard manager that asks every new clipboard owner for its text at once and
//     prints {"copied":TEXT}.
// It quits when its standard input closes.
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// The connection shared by the helpers; main() opens it before atom() or takeProperty() is called.
xcb_connection_t* c = nullptr;

// Creates the atom if the server does not know it yet, and waits for the reply. Gives XCB_NONE
// when the request fails.
xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    free(reply);
    return result;
}

std::string json(const std::string& text) {
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += char(ch);
        } else if (ch < 0x20) {
            char buffer[8];
            snprintf(buffer, sizeof buffer, "\\u%04x", ch);
            out += buffer;
        } else {
            out += char(ch);
        }
    }
    return out + "\"";
}

void say(const std::string& line) {
    fputs((line + "\n").c_str(), stdout);
    fflush(stdout);
}

// Reads the property and has the server delete it, so the next conversion starts without old data.
// The length counts four-byte units, so 1 << 24 allows 64 MiB.
std::string takeProperty(xcb_window_t window, xcb_atom_t property) {
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr);
    std::string data;
    if (reply) data.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
    free(reply);
    return data;
}

// The steady clock keeps the delays right when the system time is changed.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// One loop does everything: it waits briefly, ends if stdin has closed, looks for a new owner
// (manager) or sends a request that has come due (target), and then handles the queued events. A
// key stroke does not ask for the clipboard itself; it sets askAt and askFor, and a later pass
// sends the request.
int main(int argc, char** argv) {
    const std::string role = argc > 1 ? argv[1] : "target";
    const std::string mode = argc > 2 ? argv[2] : "ask";
    c = xcb_connect(nullptr, nullptr);
    // xcb_connect() does not return null on failure; the error state has to be asked for.
    if (xcb_connection_has_error(c)) return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t property = atom("KESTAVINE_PASTE_CLIENT");
    const xcb_atom_t unoffered = atom("text/x-kestavine-unoffered");

    const xcb_window_t window = xcb_generate_id(c);
    // The structure mask brings the map event that reports readiness. Selection answers need no
    // mask, as they are sent straight to the requesting window.
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 300, 120, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const std::string title = role == "manager" ? "Clipboard Manager" : "Paste Client " + mode;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"), utf8, 8, uint32_t(title.size()), title.data());
    // WM_CLASS holds two strings, each with its own terminator. sizeof counts both, 46 bytes in
    // all, where strlen would stop after the first 22.
    const char wmClass[] = "kestavine-paste-client\0Kestavine-paste-client";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);

    xcb_window_t lastOwner = XCB_NONE;
    // The manager's window is never mapped and only receives the converted text, so readiness is
    // reported at once. A target reports it when its map event arrives.
    if (role == "manager") {
        say("{\"ready\":true,\"window\":\"" + std::to_string(window) + "\"}");
    } else {
        xcb_map_window(c, window);
    }
    xcb_flush(c);

    // A value of -1 means that no request is pending.
    long long askAt = -1;
    xcb_atom_t askFor = utf8;
    // rfind() from position 0 tests for a prefix; "late:300" then gives 300. Here 0 means off,
    // whereas fallbackMs uses -1, so "fallback:0" is a valid mode that asks without delay.
    const int lateMs = mode.rfind("late:", 0) == 0 ? atoi(mode.c_str() + 5) : 0;
    const int fallbackMs = mode.rfind("fallback:", 0) == 0 ? atoi(mode.c_str() + 9) : -1;
    while (true) {
        pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        // The timeout is in milliseconds. The manager finds new owners by asking on each pass, so
        // it wakes more often; for a target it limits how late a due request goes out.
        poll(fds, 2, role == "manager" ? 2 : 5);
        // A closed pipe may be reported as a hang-up alone, without readable data. Anything that
        // is read is thrown away.
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) return 0;
        }
        if (xcb_connection_has_error(c)) return 1;
        if (role == "manager") {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
            const xcb_window_t now = owner ? owner->owner : XCB_NONE;
            free(owner);
            // Asks once per change of owner. An interval without an owner resets lastOwner, so the
            // same window is asked again when it comes back.
            if (now != lastOwner && now != XCB_NONE) xcb_convert_selection(c, window, clipboard, utf8, property, XCB_CURRENT_TIME);
            lastOwner = now;
            xcb_flush(c);
        }
        if (askAt >= 0 && nowMs() >= askAt) {
            // Cleared before the request goes out, so that it is sent once; an answer for the
            // unoffered format may set it again.
            askAt = -1;
            xcb_convert_selection(c, window, clipboard, askFor, property, XCB_CURRENT_TIME);
            xcb_flush(c);
        }
        // Waiting for a reply above may already have moved events from the socket into the queue,
        // so the queue is emptied on every pass, whatever poll() reported.
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client. A clipboard owner's answer comes
            // that way, and would match no case without the mask.
            switch (event->response_type & 0x7f) {
            case XCB_MAP_NOTIFY: say("{\"ready\":true,\"window\":\"" + std::to_string(window) + "\"}"); break;
            case XCB_KEY_PRESS: {
                auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
                // Column 0 is the key without modifiers, and the keysym of a Latin letter equals
                // its character code.
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, key->detail, 0);
                if (sym != 'v' || !(key->state & XCB_MOD_MASK_CONTROL)) break;
                say("{\"stroke\":true}");
                // The stroke is already printed at this point, so the driver learns of it before
                // the exit. The mode "never" matches none of the tests here and leaves askAt at
                // -1.
                if (mode == "quit") return 0;
                if (mode == "ask") askAt = nowMs();
                if (lateMs > 0) askAt = nowMs() + lateMs;
                if (fallbackMs >= 0) {
                    askAt = nowMs() + fallbackMs;
                    askFor = unoffered;
                }
                break;
            }
            case XCB_SELECTION_NOTIFY: {
                auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
                // The answer names the format that was asked for. With "fallback:200" the first
                // request goes out about 200 ms after the stroke, and the one for UTF8_STRING 50
                // ms after its answer is handled.
                if (notify->target == unoffered) {
                    askAt = nowMs() + 50;
                    askFor = utf8;
                    break;
                }
                // No property means that the request was refused or nobody owns the clipboard; it
                // is printed as an empty text, so the driver still gets a line.
                const std::string text = notify->property == XCB_NONE ? std::string() : takeProperty(window, property);
                say(std::string(role == "manager" ? "{\"copied\":" : "{\"pasted\":") + json(text) + "}");
                break;
            }
            default: break;
            }
            free(event);
        }
    }
}
