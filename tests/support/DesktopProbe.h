#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

// Looks at the X11 desktop from outside, as a person would see it, on a connection of its own.
class DesktopProbe {
public:
    struct Window {
        xcb_window_t id = 0;
        QRect geometry; // on the root window
        bool viewable = false;
    };

    DesktopProbe();
    ~DesktopProbe();
    DesktopProbe(const DesktopProbe&) = delete;
    DesktopProbe& operator=(const DesktopProbe&) = delete;

    bool isConnected() const { return m_connection != nullptr; }
    // Every window that names `pid` as its process, anywhere in the tree.
    QList<Window> windowsOf(qint64 pid);
    // The viewable ones of a size (the panel: 520 by 640) or at most a size (a tray icon).
    QList<Window> viewableWindowsOf(qint64 pid, QSize size);
    QList<Window> viewableIconsOf(qint64 pid);
    xcb_window_t activeWindow();
    xcb_window_t inputFocus();
    bool selectionHasOwner(const char* selection);
    QRect rootGeometry();
    // The process named on a window (or its nearest ancestor that names one).
    qint64 processOf(xcb_window_t window);
    // A window's _NET_WM_STATE atoms and its _NET_WM_DESKTOP (0xFFFFFFFF: every desktop).
    QList<xcb_atom_t> windowStates(xcb_window_t window);
    uint32_t desktopOf(xcb_window_t window);
    // The images of a window's _NET_WM_ICON, in the order the window lists them.
    QList<QImage> windowIcons(xcb_window_t window);
    xcb_atom_t atom(const char* name);

private:
    void collect(xcb_window_t window, qint64 pid, QList<Window>& into, int depth);
    qint64 windowPID(xcb_window_t window);
    uint32_t firstWord(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};
