#pragma once

#include "AppState.h"
#include "support/FakeAccount.h"
#include "support/FakeClipboard.h"
#include "support/FakeFocusCapture.h"
#include "support/FakeLibrary.h"
#include "support/FakeLocalServices.h"
#include "support/FakeRunningApplication.h"
#include "support/FakeTextDelivery.h"
#include "Utilities/VirtualTime.h"

#include <memory>

// An AppState over fakes in virtual time. This process is pid 100, "Kestavine"; `editor` is
// another application that is running.
struct AppStateFixture {
    static constexpr qint32 ownPID = 100;

    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<FakePermissions> permissions = std::make_shared<FakePermissions>();
    std::shared_ptr<FakeRecents> recents = std::make_shared<FakeRecents>();
    std::shared_ptr<FakeHotkey> hotkey = std::make_shared<FakeHotkey>();
    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>(time);
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>(time);
    std::shared_ptr<FakeFocusCapture> focus = std::make_shared<FakeFocusCapture>(time);
    std::shared_ptr<FakeTextDelivery> delivery = std::make_shared<FakeTextDelivery>(time);
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFrontmostApplication> workspace = std::make_shared<FakeFrontmostApplication>();
    std::shared_ptr<FakeFocusEvents> focusEvents = std::make_shared<FakeFocusEvents>();

    std::shared_ptr<FakeRunningApplication> editor =
        std::make_shared<FakeRunningApplication>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    std::shared_ptr<FakeRunningApplication> self =
        std::make_shared<FakeRunningApplication>(ownPID, QStringLiteral("Kestavine"), QStringLiteral("Kestavine"));

    std::unique_ptr<AppState> state;
    int presented = 0;
    int dismissed = 0;

    // Ends the sleeps still waiting, so no suspended task outlives the test.
    ~AppStateFixture() {
        state.reset();
        time->advance(std::chrono::minutes(10));
    }

    AppState& make(std::optional<QString> configurationIssue = std::nullopt) {
        AppState::Services s;
        s.configurationIssue = std::move(configurationIssue);
        s.preferences = preferences;
        s.permissions = permissions;
        s.recents = recents;
        s.hotkeyService = hotkey;
        s.authService = account;
        s.libraryStore = library;
        s.accessibilityService = focus;
        s.insertionService = delivery;
        s.clipboard = clipboard;
        s.workspace = workspace;
        s.focusEvents = focusEvents;
        s.clock = time;
        s.sleeper = time;
        s.ownProcessID = ownPID;
        s.ownBundleIdentifier = QStringLiteral("Kestavine");
        state = std::make_unique<AppState>(std::move(s));
        state->presentPaletteAction = [this] { ++presented; };
        state->dismissPaletteAction = [this] { ++dismissed; };
        return *state;
    }

    // Runs the tasks that are due without moving time.
    void settle() { time->advance(std::chrono::milliseconds(0)); }
    void advance(int ms) { time->advance(std::chrono::milliseconds(ms)); }

    void signIn(const QString& uid = QStringLiteral("uid-1")) {
        account->user = KestavineUserSession{uid, QStringLiteral("a@example.com"), std::nullopt, std::nullopt};
    }
};
