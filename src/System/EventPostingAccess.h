#pragma once

// Whether this process may post synthetic keyboard events to other applications.
class EventPostingAccess {
public:
    virtual ~EventPostingAccess() = default;
    // Does not fail: anything but a clear yes reads false.
    virtual bool preflight() = 0;
    // Asks for access; the result is the same answer as preflight() gives afterwards.
    virtual bool request() = 0;
};
