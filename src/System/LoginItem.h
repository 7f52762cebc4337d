#pragma once

// The registration of the running application as one of the user's login items.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Whether the application is registered to start at login right now.
    virtual bool isRegistered() const = 0;
    // Both throw a KestavineError carrying the platform's description when they fail.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};
