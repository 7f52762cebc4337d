#pragma once

#include "State/AppState.h"
#include "support/FakeAccount.h"
#include "support/FakeFocusCapture.h"
#include "support/FakeHotkey.h"
#include "support/FakeIDTokenProvider.h"
#include "support/FakeLibrary.h"
#include "support/FakeOptimizer.h"
#include "support/FakeRecents.h"
#include "support/FakeSystem.h"
#include "support/FakeTextDelivery.h"
#include "Utilities/VirtualTime.h"

#include <QTemporaryDir>

#include <memory>

// An AppState over fakes in virtual time, built the way AppState::makeSystemServices() builds the
// process's, with the platform roles of a FakeSystem in place of LinuxSystem's. The preference
// store is the real one (over a defaults file of its own), and so are the permissions service
// (over fake trust and event posting), the launch-at-login service and the update service. This
// process is pid 100, "Kestavine"; `editor` is another application that is running.
struct AppStateFixture {
    static constexpr qint32 ownPID = 100;

    FakeSystem system;
    QTemporaryDir directory;
    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::unique_ptr<UserDefaults> defaults =
        std::make_unique<UserDefaults>(directory.filePath(QStringLiteral("defaults.json")));
    std::shared_ptr<PreferenceStore> preferences = std::make_shared<PreferenceStore>(*defaults);
    // Both granted unless a test says otherwise; read by every refresh.
    std::shared_ptr<FakeAccessibilityTrust>& trust = system.accessibilityTrust;
    std::shared_ptr<FakeEventPostingAccess>& eventPosting = system.eventPosting;
    std::shared_ptr<PermissionsService> permissions;
    std::shared_ptr<FakeRecents> recents = std::make_shared<FakeRecents>();
    std::shared_ptr<FakeHotkey> hotkey = std::make_shared<FakeHotkey>();
    // Used in place of `hotkey` when set (for instance the real hot key on the harness display).
    std::shared_ptr<HotkeyRegistering> hotkeyService;
    std::shared_ptr<FakeLoginItem>& loginItem = system.loginItem;
    // Used in place of `loginItem` when set (for instance a real autostart entry).
    std::shared_ptr<LoginItem> loginItemOverride;
    // The updater's release feed (none: no check can start) and its time-out.
    QUrl updateFeed;
    QString runningVersion = QStringLiteral("1.0");
    std::chrono::milliseconds updateTimeout = HTTPExchange::transferTimeout;
    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>(time);
    // Used in place of `account` when set (for instance the real account service).
    std::shared_ptr<AccountProviding> authService;
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>(time);
    // Used in place of `library` when set (for instance the real store).
    std::shared_ptr<PromptLibraryProviding> libraryStore;
    std::shared_ptr<FakeOptimizer> optimizer = std::make_shared<FakeOptimizer>(time);
    // Used in place of `optimizer` when set (for instance the real client).
    std::shared_ptr<PromptOptimizing> optimizationService;
    std::shared_ptr<FakeFocusCapture> focus = std::make_shared<FakeFocusCapture>(time);
    std::shared_ptr<FakeTextDelivery> delivery = std::make_shared<FakeTextDelivery>(time);
    std::shared_ptr<FakePasteboard>& pasteboard = system.pasteboard;
    // Used in place of `pasteboard` when set (for instance the desktop's clipboard).
    std::shared_ptr<Pasteboard> pasteboardRole;
    std::shared_ptr<FakeWorkspace>& workspace = system.workspace;
    std::shared_ptr<FakeFocusEvents>& focusEvents = system.focusEvents;

    std::shared_ptr<FakeRunningApplication> editor =
        std::make_shared<FakeRunningApplication>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
    std::shared_ptr<FakeRunningApplication> self =
        std::make_shared<FakeRunningApplication>(ownPID, QStringLiteral("Kestavine"), QStringLiteral("Kestavine"));

    std::unique_ptr<AppState> state;
    int presented = 0;
    int dismissed = 0;

    AppStateFixture() {
        trust->trusted = true;
        eventPosting->granted = true;
        system.ownProcessID = ownPID;
        preferences->lastSignedInUserID = QStringLiteral("stale-uid");
    }

    // Ends the sleeps still waiting, so no suspended task outlives the test.
    ~AppStateFixture() {
        state.reset();
        time->advance(std::chrono::minutes(10));
    }

    // A configuration whose cloud values are real ones, or the placeholders of the fallback.
    static AppConfiguration configuration(bool configured) {
        AppConfiguration c = AppConfiguration::fallback();
        if (configured) {
            c.firebase.apiKey = QStringLiteral("api-key");
            c.firebase.googleAppID = QStringLiteral("1:2:ios:3");
            c.firebase.clientID = QStringLiteral("client.apps.googleusercontent.com");
            c.firebase.reversedClientID = QStringLiteral("com.googleusercontent.apps.client");
        }
        return c;
    }

    AppState& make(bool configured = true) {
        permissions = std::make_shared<PermissionsService>(trust, eventPosting, time);
        AppState::Services s;
        s.configuration = configuration(configured);
        s.preferences = preferences;
        s.permissions = permissions;
        s.recents = recents;
        s.hotkeyService = hotkeyService ? hotkeyService : hotkey;
        s.launchAtLoginService = std::make_shared<LaunchAtLoginService>(loginItemOverride ? loginItemOverride : loginItem);
        s.firebaseBootstrap = std::make_shared<FirebaseBootstrap>(s.configuration);
        s.authService = authService ? authService : account;
        s.libraryStore = libraryStore ? libraryStore : library;
        s.promptOptimizationService = optimizationService ? optimizationService : optimizer;
        s.updateService = std::make_shared<UpdateService>(updateFeed, runningVersion, system.browser, updateTimeout);
        s.accessibilityService = focus;
        s.insertionService = delivery;
        s.pasteboard = pasteboardRole ? pasteboardRole : pasteboard;
        s.workspace = workspace;
        s.focusEvents = focusEvents;
        s.clock = time;
        s.sleeper = time;
        s.ownProcessID = system.ownProcessID;
        s.ownBundleIdentifier = system.ownBundleIdentifier;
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

    // The plain text on the clipboard.
    QString clipboardText() const {
        for (const auto& [format, data] : pasteboard->clipboard.formats)
            if (format == QLatin1String("text/plain")) return QString::fromUtf8(data);
        return QString();
    }
    void setClipboardText(const QString& text) { pasteboard->clipboard = FakePasteboard::textContents(text); }
    qsizetype clipboardWrites() const { return pasteboard->operations.count(QStringLiteral("write")); }
};
