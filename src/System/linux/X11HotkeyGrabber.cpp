/*
 * Turns a stored key code and modifier set into X key grabs on the root window and reports presses
 * through a native event filter on Qt's connection. A grab first drops the previous one, resolves
 * the key against the current keyboard mapping, then asks for one grab per lock-key state. The
 * filter compares incoming events with the key and modifiers recorded at that moment, so a later
 * change of the mapping takes effect only with the next grab. A key code of 0 means that nothing
 * is grabbed.
 */
#include "System/linux/X11HotkeyGrabber.h"

#include "System/linux/MacKeyCodeTable.h"
#include "System/linux/WaylandSession.h"
#include "System/linux/X11Display.h"

#include <QCoreApplication>

#include <xcb/xcb_keysyms.h>

#define XK_MISCELLANY
#include <X11/keysymdef.h>

#include <cstdlib>
#include <memory>

namespace {
struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};
using KeySymbols = std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter>;

// The first key that produces `keysym` in the current keyboard mapping; 0 when none does.
xcb_keycode_t keycodeFor(xcb_key_symbols_t* symbols, xcb_keysym_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    if (!codes) return 0;
    const xcb_keycode_t first = codes[0] == XCB_NO_SYMBOL ? 0 : codes[0];
    std::free(codes);
    return first;
}

// The modifier bit that Num Lock is mapped to (usually Mod2); 0 when it is not mapped.
quint16 numLockMask(xcb_connection_t* c, xcb_key_symbols_t* symbols) {
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, XK_Num_Lock);
    if (!numLock) return 0;
    quint16 mask = 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr);
    if (reply) {
        const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        // The map holds eight rows of perModifier key codes, with 0 as filler. With 4 per row, a
        // Num Lock key found at index 16 is in row 4, which gives the mask 1 << 4, or 0x10.
        for (int modifier = 0; modifier < 8 && !mask; ++modifier) {
            for (int i = 0; i < perModifier && !mask; ++i) {
                const xcb_keycode_t code = map[modifier * perModifier + i];
                for (const xcb_keycode_t* n = numLock; code && *n != XCB_NO_SYMBOL; ++n) {
                    if (*n == code) {
                        mask = static_cast<quint16>(1u << modifier);
                        break;
                    }
                }
            }
        }
        std::free(reply);
    }
    std::free(numLock);
    return mask;
}
} // namespace

X11HotkeyGrabber::X11HotkeyGrabber() {
    // Without an application at this point the filter is missing, and grab then refuses, since no
    // press could be seen.
    if (auto* app = QCoreApplication::instance()) {
        app->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
}

X11HotkeyGrabber::~X11HotkeyGrabber() {
    ungrab();
    if (m_filterInstalled) {
        if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
    }
}

// Translates bit by bit and drops bits that have no counterpart here: 0x300 becomes Mod4 and
// Shift, 0x41.
quint16 X11HotkeyGrabber::xModifiers(quint32 hotkeyModifiers) {
    quint16 mods = 0;
    if (hotkeyModifiers & 0x100) mods |= XCB_MOD_MASK_4;
    if (hotkeyModifiers & 0x200) mods |= XCB_MOD_MASK_SHIFT;
    if (hotkeyModifiers & 0x800) mods |= XCB_MOD_MASK_1;
    if (hotkeyModifiers & 0x1000) mods |= XCB_MOD_MASK_CONTROL;
    return mods;
}

bool X11HotkeyGrabber::grab(quint32 keyCode, quint32 hotkeyModifiers) {
    // The old grab is released before any check, so a failed call leaves nothing grabbed.
    ungrab();
    xcb_connection_t* c = X11Display::qtConnection();
    const xcb_window_t root = X11Display::rootWindow();
    const auto keysym = MacKeyCodeTable::keysym(keyCode);
    if (!c || !root || !keysym || !m_filterInstalled || isWaylandSession() || xcb_connection_has_error(c)) return false;

    const KeySymbols symbols(xcb_key_symbols_alloc(c));
    if (!symbols) return false;
    const xcb_keycode_t keycode = keycodeFor(symbols.get(), *keysym);
    if (!keycode) return false;
    const quint16 mods = xModifiers(hotkeyModifiers);
    const quint16 numLock = numLockMask(c, symbols.get());

    // A grab matches the modifier state exactly, so Caps Lock or Num Lock would defeat a single
    // one. With modifiers 0x41 and Num Lock on 0x10, the grabs are 0x41, 0x43, 0x51 and 0x53.
    std::vector<quint16> variants{0, XCB_MOD_MASK_LOCK};
    if (numLock && numLock != XCB_MOD_MASK_LOCK && !(numLock & mods)) {
        variants.push_back(numLock);
        variants.push_back(static_cast<quint16>(numLock | XCB_MOD_MASK_LOCK));
    }
    std::vector<std::pair<quint16, xcb_void_cookie_t>> requests;
    for (const quint16 variant : variants) {
        const auto modifiers = static_cast<quint16>(mods | variant);
        requests.emplace_back(modifiers, xcb_grab_key_checked(c, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC));
    }
    bool accepted = true;
    for (const auto& [modifiers, cookie] : requests) {
        // The server refuses a combination that another client has already grabbed. Those that
        // succeeded are recorded, so that a partial success can be undone.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            accepted = false;
            std::free(error);
        } else {
            m_grabs.emplace_back(keycode, modifiers);
        }
    }
    // Set before the failure branch because ungrab needs the root to release the recorded grabs.
    m_root = root;
    if (!accepted) {
        ungrab();
        return false;
    }
    m_keycode = keycode;
    m_modifiers = mods;
    m_lockMask = static_cast<quint16>(XCB_MOD_MASK_LOCK | numLock);
    m_held = false;
    return true;
}

void X11HotkeyGrabber::ungrab() {
    xcb_connection_t* c = X11Display::qtConnection();
    if (c && !m_grabs.empty()) {
        for (const auto& [keycode, modifiers] : m_grabs) xcb_ungrab_key(c, keycode, m_root, modifiers);
        xcb_flush(c);
    }
    // The state is reset even when the connection is gone; a zero key code then makes the event
    // filter ignore everything.
    m_grabs.clear();
    m_keycode = 0;
    m_modifiers = 0;
    m_held = false;
}

bool X11HotkeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_keycode || eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // Press and release events have the same layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->detail != m_keycode) return false;
    if (type == XCB_KEY_RELEASE) {
        // When the shortcut's action gives one of our windows the keyboard, the release goes to
        // that window, not to the grab: it ends the press all the same.
        m_held = false;
        // Only a release reported to the root is consumed; one sent to a window goes on to Qt.
        return key->event == m_root;
    }
    if (key->event != m_root) return false;
    // The low eight bits are the modifiers and the higher ones the mouse buttons. Control with
    // Caps Lock and button 1 is 0x106; with a lock mask of 0x12 that leaves 0x04, plain Control.
    const auto state = static_cast<quint16>(key->state & 0xff & ~m_lockMask);
    if (state != m_modifiers) return false;
    // Holding the keys repeats the press; the shortcut acts once per press.
    if (m_held) return true;
    // Set before the callback, so that a grab or ungrab made from within it has the last word on
    // this flag.
    m_held = true;
    notifyPressed();
    return true;
}
