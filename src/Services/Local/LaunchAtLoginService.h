#pragma once

#include "System/LoginItem.h"

#include <memory>

class PreferenceStore;

// Registers or unregisters the application as a login item. It keeps no state: the login item
// itself is the record, and the preference follows it.
class LaunchAtLoginService final {
public:
    explicit LaunchAtLoginService(std::shared_ptr<LoginItem> loginItem);

    // Throws the platform's error (a KestavineError) when the change fails.
    void setEnabled(bool enabled);
    // Whether the login item exists right now.
    bool isEnabled() const;
    // Sets launchAtLoginEnabled to what the login item says when the two differ (at start-up:
    // the entry may have been added or removed outside the application).
    void correctPreference(PreferenceStore& preferences) const;

private:
    std::shared_ptr<LoginItem> m_loginItem;
};
