#include "System/linux/X11Display.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace X11Display {
xcb_connection_t* qtConnection() {
    auto* app = qGuiApp;
    if (!app) return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow() {
    xcb_connection_t* c = qtConnection();
    if (!c) return 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : 0;
}

xcb_atom_t atom(const char* name) {
    xcb_connection_t* c = qtConnection();
    if (!c) return 0;
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    if (!reply) return 0;
    const xcb_atom_t result = reply->atom;
    std::free(reply);
    return result;
}
} // namespace X11Display
