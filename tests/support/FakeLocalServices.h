/*
 * Replaces three local services with objects a test can inspect: recent uses kept as id lists, a
 * hot key, and two focus event sources. The hot key and the event sources store the handler they
 * are given, and the test calls it through press(), releaseInput() or activate(). Each handler has
 * one slot, so a later registration replaces the earlier one.
 */
#pragma once

#include "Protocols/HotkeyRegistering.h"
#include "Protocols/RecentUsageRecording.h"
#include "System/FocusEventMonitor.h"

#include <QList>
#include <QStringList>

#include <functional>

// Recent uses in memory, newest first.
class FakeRecents final : public RecentUsageRecording {
public:
    void record(const PromptItem& prompt, const std::optional<QString>& categoryName) override {
        // Removing first keeps an id from being listed twice: with p1, p2 listed, using p2 gives
        // p2, p1. The log does keep repeats.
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
        // Cleared before the refusal check, so a refused attempt also drops the previous shortcut,
        // and press() then does nothing until a registration succeeds.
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

// Event sources a test fires by hand.
class FakeFocusEvents final : public FocusEventMonitor {
public:
    std::shared_ptr<Token> addInputReleaseMonitor(std::function<void()> handler) override {
        // Counted before the availability check, so a failed install shows up too; it returns null
        // and leaves the stored handler alone.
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
