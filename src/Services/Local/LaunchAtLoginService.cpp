/*
 * Forwards changes and queries to the login item and copies its state into the preference when
 * they disagree.
 */
#include "Services/Local/LaunchAtLoginService.h"

#include "Services/Local/PreferenceStore.h"

LaunchAtLoginService::LaunchAtLoginService(std::shared_ptr<LoginItem> loginItem) : m_loginItem(std::move(loginItem)) {}

void LaunchAtLoginService::setEnabled(bool enabled) {
    if (enabled) m_loginItem->registerItem();
    else m_loginItem->unregisterItem();
}

bool LaunchAtLoginService::isEnabled() const { return m_loginItem->isRegistered(); }

void LaunchAtLoginService::correctPreference(PreferenceStore& preferences) const {
    const bool registered = isEnabled();
    // Setting a preference writes to the store even when the value is unchanged, hence the
    // comparison.
    if (preferences.launchAtLoginEnabled() != registered) preferences.launchAtLoginEnabled = registered;
}
