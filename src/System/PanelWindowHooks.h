#pragma once

class QWindow;

// What a floating panel needs of the window manager beyond Qt's window flags.
class PanelWindowHooks {
public:
    virtual ~PanelWindowHooks() = default;
    // Before each showing of `window`: no taskbar or pager entry, on every desktop, above the
    // other windows.
    virtual void prepareForShowing(QWindow& window) = 0;
    // Gives the shown `window` the keyboard on the user's behalf, so focus-stealing prevention
    // lets it through.
    virtual void activate(QWindow& window) = 0;
};
