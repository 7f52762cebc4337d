/*
 * Types a paste shortcut through XTest as if it came from the keyboard. postPaste translates the
 * keys of the stroke into keycodes of the current layout, lifts modifiers that are physically
 * held, then presses the keys in order and releases them in reverse. Each fake event is checked
 * with the server, and the first failure stops further presses.
 */
#include "System/linux/XTestKeyStrokes.h"

#include "System/linux/X11Display.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QList>

#include <cstdlib>

namespace {
constexpr xcb_keysym_t controlKey = 0xffe3; // Control_L
constexpr xcb_keysym_t shiftKey = 0xffe1;   // Shift_L
constexpr xcb_keysym_t insertKey = 0xff63;  // Insert
constexpr xcb_keysym_t vKey = 0x0076;       // v

// Waits for the server's verdict on this one event. A null error means it was accepted.
bool fake(xcb_connection_t* c, uint8_t type, xcb_keycode_t key) {
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_test_fake_input_checked(c, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0));
    const bool ok = error == nullptr;
    std::free(error);
    return ok;
}

// Key-up for every modifier key still held (the user's hot-key fingers): a paste with extra
// modifiers does nothing in most toolkits.
bool releaseHeldModifiers(xcb_connection_t* c) {
    xcb_query_keymap_reply_t* keymap = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    bool ok = keymap && mapping;
    if (ok) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping);
        const int count = xcb_get_modifier_mapping_keycodes_length(mapping);
        for (int i = 0; i < count && ok; ++i) {
            const xcb_keycode_t code = codes[i];
            // The keymap holds one bit per keycode: code 37 is bit 5 of byte 4. Unused mapping
            // slots are 0 and are skipped.
            if (code && (keymap->keys[code / 8] & (1 << (code % 8)))) ok = fake(c, XCB_KEY_RELEASE, code);
        }
    }
    std::free(keymap);
    std::free(mapping);
    return ok;
}
} // namespace

bool XTestKeyStrokes::isAvailable() {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c) return false;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_test_id);
    return extension && extension->present;
}

// Returns true when the server accepted every event, which does not show that the focused window
// pasted anything.
bool XTestKeyStrokes::postPaste(PasteStroke stroke) {
    if (!isAvailable()) return false;
    xcb_connection_t* c = X11Display::qtConnection();
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(c);
    if (!symbols) return false;
    auto keycode = [&](xcb_keysym_t sym) -> xcb_keycode_t {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, sym);
        // The first keycode that yields the symbol, or 0 if the layout has none.
        const xcb_keycode_t code = codes ? codes[0] : 0;
        std::free(codes);
        return code;
    };
    QList<xcb_keycode_t> keys;
    switch (stroke) {
    case PasteStroke::controlV: keys = {keycode(controlKey), keycode(vKey)}; break;
    case PasteStroke::controlShiftV: keys = {keycode(controlKey), keycode(shiftKey), keycode(vKey)}; break;
    case PasteStroke::shiftInsert: keys = {keycode(shiftKey), keycode(insertKey)}; break;
    }
    xcb_key_symbols_free(symbols);
    // Checked before anything is sent, so a missing key does not leave half a shortcut typed.
    if (keys.contains(xcb_keycode_t(0))) return false;

    bool ok = releaseHeldModifiers(c);
    int pressed = 0;
    // Modifiers come first in the list, so they are down when the last key is pressed. A press
    // that fails is counted too, and its key is released with the others.
    for (; ok && pressed < keys.size(); ++pressed) ok = fake(c, XCB_KEY_PRESS, keys[pressed]);
    // Whatever went down comes up again, also after a failure.
    for (int i = pressed - 1; i >= 0; --i) ok = fake(c, XCB_KEY_RELEASE, keys[i]) && ok;
    xcb_flush(c);
    return ok;
}
