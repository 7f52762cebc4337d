#pragma once

#include "Protocols/FrontmostApplicationProviding.h"
#include "Protocols/HotkeyRegistering.h"
#include "Protocols/PermissionsProviding.h"
#include "Protocols/PreferencesProviding.h"
#include "Protocols/RecentUsageRecording.h"
#include "System/FocusEventMonitor.h"

#include <QList>
#include <QStringList>

#include <functional>

// Permission flags a test grants or denies; every refresh assigns both.
class FakePermissions final : public PermissionsProviding {
public:
    Published<bool>& accessibilityGranted() override { return accessibility; }
    Published<bool>& postEventGranted() override { return postEvent; }
    void refresh() override {
        ++refreshes;
        accessibility = grantAccessibility;
        postEvent = grantPostEvent;
    }
    void requestAccessibility() override {
        ++accessibilityRequests;
        refresh();
        scheduleFollowUpRefreshes();
    }
    void requestPostEventAccess() override { ++postEventRequests; }
    void scheduleFollowUpRefreshes() override { ++followUpSeries; }

    Published<bool> accessibility{false};
    Published<bool> postEvent{false};
    bool grantAccessibility = true;
    bool grantPostEvent = true;
    int refreshes = 0;
    int accessibilityRequests = 0;
    int postEventRequests = 0;
    int followUpSeries = 0;
};

// Preferences kept in memory, with a log of the writes.
class FakePreferences final : public PreferencesProviding {
public:
    KeyboardShortcut preferredShortcut() const override { return shortcut; }
    void setPreferredShortcut(const KeyboardShortcut& s) override {
        shortcut = s;
        writes.append(QStringLiteral("preferredShortcut"));
    }
    void setLastSignedInUserID(const std::optional<QString>& id) override {
        lastSignedInUserID = id;
        writes.append(QStringLiteral("lastSignedInUserID:") + id.value_or(QStringLiteral("-")));
    }
    bool onboardingCompleted() const override { return onboarding; }
    void setOnboardingCompleted(bool completed) override {
        onboarding = completed;
        writes.append(QStringLiteral("onboardingCompleted"));
    }

    KeyboardShortcut shortcut = KeyboardShortcut::defaultShortcut();
    std::optional<QString> lastSignedInUserID = QStringLiteral("stale-uid");
    bool onboarding = false;
    QStringList writes;
};

// Recent uses in memory, newest first.
class FakeRecents final : public RecentUsageRecording {
public:
    void record(const PromptItem& prompt, const std::optional<QString>& categoryName) override {
        promptIDs.removeAll(prompt.id);
        promptIDs.prepend(prompt.id);
        log.append(QStringLiteral("prompt:") + prompt.id + QLatin1Char('/') + categoryName.value_or(QStringLiteral("-")));
    }
    void record(const SkillItem& skill) override {
        skillIDs.removeAll(skill.id);
        skillIDs.prepend(skill.id);
        log.append(QStringLiteral("skill:") + skill.id);
    }
    QStringList recentIDs() const override { return promptIDs; }
    QStringList recentSkillIDs() const override { return skillIDs; }

    QStringList promptIDs;
    QStringList skillIDs;
    QStringList log;
};

// A hot key that refuses the combinations a test lists; press() calls the registered handler.
class FakeHotkey final : public HotkeyRegistering {
public:
    bool registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> h) override {
        attempts.append(shortcut);
        handler = std::move(h);
        registered.reset();
        if (refused.contains(shortcut)) return false;
        registered = shortcut;
        return true;
    }
    void press() {
        if (registered && handler) handler();
    }

    QList<KeyboardShortcut> refused;
    QList<KeyboardShortcut> attempts;
    std::optional<KeyboardShortcut> registered;
    std::function<void()> handler;
};

class FakeFrontmostApplication final : public FrontmostApplicationProviding {
public:
    std::shared_ptr<RunningApplication> frontmostApplication() override { return frontmost; }
    std::shared_ptr<RunningApplication> frontmost;
};

// Event sources a test fires by hand.
class FakeFocusEvents final : public FocusEventMonitor {
public:
    std::shared_ptr<Token> addInputReleaseMonitor(std::function<void()> handler) override {
        ++monitorInstalls;
        if (!monitorAvailable) return nullptr;
        inputRelease = std::move(handler);
        return std::make_shared<Token>();
    }
    std::shared_ptr<Token> addActivationObserver(std::function<void()> handler) override {
        ++observerInstalls;
        activation = std::move(handler);
        return std::make_shared<Token>();
    }
    void releaseInput() { if (inputRelease) inputRelease(); }
    void activate() { if (activation) activation(); }

    bool monitorAvailable = true;
    int monitorInstalls = 0;
    int observerInstalls = 0;
    std::function<void()> inputRelease;
    std::function<void()> activation;
};
