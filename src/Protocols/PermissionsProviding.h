#pragma once

#include "Utilities/Published.h"

// What the state hub needs of the permissions service: both flags and their re-checks.
class PermissionsProviding {
public:
    virtual ~PermissionsProviding() = default;
    virtual Published<bool>& accessibilityGranted() = 0;
    virtual Published<bool>& postEventGranted() = 0;
    // Re-reads both flags; both are assigned (and announced) on every call.
    virtual void refresh() = 0;
    // Asks for accessibility access, refreshes and starts a follow-up series.
    virtual void requestAccessibility() = 0;
    // Asks for keyboard-event posting; the answer is not used.
    virtual void requestPostEventAccess() = 0;
    virtual void scheduleFollowUpRefreshes() = 0;
};
