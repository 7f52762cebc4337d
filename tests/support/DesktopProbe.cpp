/*
 * Looks at the desktop through an X connection of its own, independent of Qt's. Questions are
 * blocking round trips: a request is sent, its reply awaited, the needed values copied and the
 * reply freed. Windows are tied to processes by _NET_WM_PID, either downwards from the root
 * (collect() and the lists built on it) or upwards from one window (processOf()). If the display
 * cannot be opened, the constructor returns before setting m_connection, and the window lists are
 * empty.
 */
#include "support/DesktopProbe.h"

#include <cstdlib>
#include <cstring>

DesktopProbe::DesktopProbe() {
    int screen = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screen);
    if (!c || xcb_connection_has_error(c)) {
        // xcb_connect reports failure through an object in an error state, which still has to be
        // released.
        if (c) xcb_disconnect(c);
        return;
    }
    // The display name picks the screen: ":0.1" gives screen 1, so one step leads to the second
    // root window.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    m_connection = c;
    m_root = it.data->root;
    // Interned once, since windowPID() needs it for every window of a tree walk. atom() uses
    // m_connection, which must be set by now.
    m_pidAtom = atom("_NET_WM_PID");
}

DesktopProbe::~DesktopProbe() {
    if (m_connection) xcb_disconnect(m_connection);
}

xcb_atom_t DesktopProbe::atom(const char* name) {
    // The 0 asks the server to create an unknown name, so a result of 0 means that the request
    // failed, not that the name is new.
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : 0;
    std::free(reply);
    return result;
}

uint32_t DesktopProbe::firstWord(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // The length counts 32-bit units, so 1 fetches four bytes.
    auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 1);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    uint32_t word = 0;
    // A missing property has format 0, and one of another type comes back with its own format but
    // no value; hence both tests. Either case yields 0.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        word = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return word;
}

// 0 means that the window itself carries no process id.
qint64 DesktopProbe::windowPID(xcb_window_t window) { return firstWord(window, m_pidAtom, XCB_ATOM_CARDINAL); }

// Depth-first search for windows of the process. It covers nested levels because a window manager
// may put an application's window inside a frame of its own.
void DesktopProbe::collect(xcb_window_t window, qint64 pid, QList<Window>& into, int depth) {
    if (depth > 16) return;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
    // A window can vanish between being listed and being asked about; its branch is then skipped.
    if (!tree) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    for (int i = 0; i < count; ++i) {
        const xcb_window_t child = children[i];
        if (windowPID(child) == pid) {
            Window w;
            w.id = child;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, child), nullptr);
            xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, child, m_root, 0, 0), nullptr);
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, child), nullptr);
            // Geometry gives a position relative to the parent, so the place on the screen comes
            // from translating the window's corner to the root. A borderless window at (4, 24) in
            // a borderless frame at (100, 200) is reported at (104, 224).
            if (g && t) w.geometry = QRect(t->dst_x, t->dst_y, g->width, g->height);
            // Viewable is stricter than mapped: the ancestors must be mapped as well.
            w.viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(g);
            std::free(t);
            std::free(a);
            into.append(w);
        }
        // The search goes on below a match too, so a window and its child with the same process id
        // are both listed.
        collect(child, pid, into, depth + 1);
    }
    std::free(tree);
}

QList<DesktopProbe::Window> DesktopProbe::windowsOf(qint64 pid) {
    QList<Window> result;
    if (m_connection) collect(m_root, pid, result, 0);
    return result;
}

QList<DesktopProbe::Window> DesktopProbe::viewableWindowsOf(qint64 pid, QSize size) {
    QList<Window> result;
    for (const Window& w : windowsOf(pid))
        if (w.viewable && w.geometry.size() == size) result.append(w);
    return result;
}

QList<DesktopProbe::Window> DesktopProbe::viewableIconsOf(qint64 pid) {
    QList<Window> result;
    // Takes windows 2 to 64 pixels wide and up to 64 high: 22 x 22 counts, a 1 x 1 helper window
    // does not.
    for (const Window& w : windowsOf(pid))
        if (w.viewable && w.geometry.width() <= 64 && w.geometry.height() <= 64 && w.geometry.width() > 1) result.append(w);
    return result;
}

xcb_window_t DesktopProbe::activeWindow() {
    // This is the window manager's view, published on the root window; inputFocus() asks the
    // server itself, and the two can differ.
    return m_connection ? firstWord(m_root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW) : 0;
}

xcb_window_t DesktopProbe::inputFocus() {
    if (!m_connection) return 0;
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr);
    // The server may also answer with the special values 0 (none) or 1 (pointer root), which are
    // not windows.
    const xcb_window_t window = focus ? focus->focus : 0;
    std::free(focus);
    return window;
}

qint64 DesktopProbe::processOf(xcb_window_t window) {
    // Climbs towards the root because the focus can lie in a child window without a process id,
    // while the top-level window above it has one. The root ends the climb, and 0 means that no
    // window on the way had an id.
    for (int depth = 0; window && window != m_root && depth < 32; ++depth) {
        if (const qint64 pid = windowPID(window)) return pid;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree) return 0;
        // The parent is copied out before the reply that holds it is freed.
        window = tree->parent;
        std::free(tree);
    }
    return 0;
}

bool DesktopProbe::selectionHasOwner(const char* selection) {
    if (!m_connection) return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, atom(selection)), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
}

QRect DesktopProbe::rootGeometry() {
    if (!m_connection) return {};
    // Asked from the server on each call: the screen data received at connection time does not
    // follow a later change of resolution.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr);
    const QRect r = g ? QRect(0, 0, g->width, g->height) : QRect();
    std::free(g);
    return r;
}

QList<xcb_atom_t> DesktopProbe::windowStates(xcb_window_t window) {
    QList<xcb_atom_t> atoms;
    if (!m_connection) return atoms;
    auto cookie = xcb_get_property(m_connection, 0, window, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The length is in bytes and an atom takes four, so 12 bytes make three atoms. The list
        // copies them before the reply is freed.
        atoms = QList<xcb_atom_t>(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

uint32_t DesktopProbe::desktopOf(xcb_window_t window) {
    // 0 is the first desktop as well as the answer for a window without the property. By the EWMH
    // convention 0xFFFFFFFF means on all desktops.
    return m_connection ? firstWord(window, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL) : 0;
}

QList<QImage> DesktopProbe::windowIcons(xcb_window_t window) {
    QList<QImage> icons;
    if (!m_connection) return icons;
    // Width, height, then width x height ARGB words, for each image.
    auto cookie = xcb_get_property(m_connection, 0, window, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 22);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    if (reply && reply->format == 32) {
        const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const qsizetype count = xcb_get_property_value_length(reply) / 4;
        // Each round reads one image. With icons of 16 x 16 and 32 x 32 the property has 1284
        // words: the first header is at 0, its pixels start at 2, and the second header is at 258.
        for (qsizetype at = 0; at + 2 <= count;) {
            const qsizetype w = words[at], h = words[at + 1];
            at += 2;
            // A size of zero, or one that needs more words than are left, ends the reading; the
            // images before it are kept.
            if (w <= 0 || h <= 0 || w * h > count - at) break;
            QImage image(int(w), int(h), QImage::Format_ARGB32);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) image.setPixel(x, y, words[at + y * w + x]);
            icons.append(image);
            at += w * h;
        }
    }
    std::free(reply);
    return icons;
}
