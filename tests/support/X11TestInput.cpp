/*
 * Acts as another X program in two ways: xdotool() runs the external tool to its end, and
 * ForeignKeyGrab takes a key on its own connection, where closing the connection in the destructor
 * releases the grab.
 */
#include "support/X11TestInput.h"

#include <QProcess>

#include <xcb/xcb_keysyms.h>

#include <cstdlib>

namespace X11TestInput {
bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    // A tool that cannot start, or runs longer than ten seconds, already fails at the wait.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace X11TestInput

ForeignKeyGrab::ForeignKeyGrab() : m_connection(xcb_connect(nullptr, nullptr)) {}

ForeignKeyGrab::~ForeignKeyGrab() { xcb_disconnect(m_connection); }

bool ForeignKeyGrab::grab(quint32 keysym, quint16 modifiers) {
    if (xcb_connection_has_error(m_connection)) return false;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // Takes the first keycode that yields the keysym; 0 can mean "none" because X keycodes start
    // at 8.
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    if (!code) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    // The checked request waits for the server's verdict, such as an access error when another
    // client holds the combination.
    xcb_generic_error_t* error = xcb_request_check(
        m_connection, xcb_grab_key_checked(m_connection, 1, root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool taken = !error;
    std::free(error);
    return taken;
}
