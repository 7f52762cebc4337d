#pragma once

#include "Models/KeyboardShortcut.h"

#include <QString>

#include <optional>

// The preferences the state hub reads and writes; each setter stores the value at once.
class PreferencesProviding {
public:
    virtual ~PreferencesProviding() = default;
    virtual KeyboardShortcut preferredShortcut() const = 0;
    virtual void setPreferredShortcut(const KeyboardShortcut& shortcut) = 0;
    virtual void setLastSignedInUserID(const std::optional<QString>& userID) = 0;
    virtual bool onboardingCompleted() const = 0;
    virtual void setOnboardingCompleted(bool completed) = 0;
};
