#pragma once

#include "Models/FocusedTarget.h"
#include "Models/InsertionResult.h"
#include "Models/InsertionRecovery.h"
#include "Models/KeyboardShortcut.h"
#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/RenderedPrompt.h"
#include "Models/ShareConfirmation.h"
#include "Models/SkillItem.h"
#include "Protocols/AccountProviding.h"
#include "Protocols/FocusCapturing.h"
#include "Protocols/HotkeyRegistering.h"
#include "Protocols/PromptLibraryProviding.h"
#include "Protocols/PromptOptimizing.h"
#include "Protocols/RecentUsageRecording.h"
#include "Protocols/TextDelivering.h"
#include "Services/Account/AppConfiguration.h"
#include "Services/Account/FirebaseBootstrap.h"
#include "Services/Local/LaunchAtLoginService.h"
#include "Services/Local/PermissionsService.h"
#include "Services/Local/PreferenceStore.h"
#include "Services/Local/UpdateService.h"
#include "State/ShareGate.h"
#include "State/TargetTracker.h"
#include "System/FocusEventMonitor.h"
#include "System/Pasteboard.h"
#include "System/Workspace.h"
#include "Utilities/Clock.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"
#include "Utilities/RankedList.h"
#include "Utilities/Sleeper.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWindow;

// The hub every view observes and calls: the UI state that outlives a view, the services, the
// derived lists, palette invocation with target resolution, and the prompt and skill actions.
// Main thread only. Outcomes are published, never thrown.
class AppState final : public ObservableObject {
    Q_OBJECT
public:
    enum class PendingVariableAction { insert, copy };
    enum class RootDestination { onboarding, library, settings };

    // Everything the state is built from, in the order the process creates it, kept for the
    // state's life; makeSystemServices() builds the real ones over LinuxSystem's platform objects.
    struct Services {
        AppConfiguration configuration = AppConfiguration::fallback();
        std::shared_ptr<PreferenceStore> preferences;
        std::shared_ptr<PermissionsService> permissions;
        std::shared_ptr<RecentUsageRecording> recents;
        std::shared_ptr<HotkeyRegistering> hotkeyService;
        std::shared_ptr<LaunchAtLoginService> launchAtLoginService;
        // Holds a copy of `configuration`; its message is set by the bootstrap.
        std::shared_ptr<FirebaseBootstrap> firebaseBootstrap;
        std::shared_ptr<AccountProviding> authService;
        std::shared_ptr<PromptLibraryProviding> libraryStore;
        std::shared_ptr<PromptOptimizing> promptOptimizationService;
        std::shared_ptr<UpdateService> updateService;
        std::shared_ptr<FocusCapturing> accessibilityService;
        std::shared_ptr<TextDelivering> insertionService;
        std::shared_ptr<Pasteboard> pasteboard;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<FocusEventMonitor> focusEvents; // none: no focus tracking
        std::shared_ptr<Clock> clock = Clock::system();
        std::shared_ptr<Sleeper> sleeper = Sleeper::system();
        // This process, whose own windows and elements are never a target.
        qint64 ownProcessID = 0;
        std::optional<QString> ownBundleIdentifier;
    };

    // Builds the state from the services, subscribes to the signed-in user and the permission
    // flags, and runs the start-up bootstrap before it returns.
    explicit AppState(Services services, QObject* parent = nullptr);
    ~AppState() override;

    // The state of the process over the real services, made on first use (after the
    // QGuiApplication exists) and never released.
    static AppState& shared();
    // The real services in the order the process creates them, each over its roles of
    // LinuxSystem::shared().
    static Services makeSystemServices();

    // Published UI state, in declared order.
    Published<QString> query{this};
    Published<std::optional<QString>> selectedCategoryID{this};
    Published<std::optional<QString>> selectedPromptID{this};
    Published<std::optional<QString>> selectedSkillID{this};
    Published<std::shared_ptr<FocusedTarget>> focusedTarget{this};
    Published<std::optional<PromptItem>> activeVariablePrompt{this};
    Published<QMap<QString, QString>> variableValues{this};
    Published<std::optional<InsertionResult>> lastInsertionResult{this};
    Published<std::optional<InsertionRecovery>> insertionRecovery{this};
    Published<std::optional<ShareConfirmation>> shareConfirmation{this};
    Published<std::optional<QString>> configurationIssue{this};
    Published<bool> palettePresented{this, false};
    Published<bool> pickerAutoFocusSearch{this, true};
    Published<RootDestination> rootDestination{this, RootDestination::library};

    // The owned services, fixed for the life of the state.
    const AppConfiguration& configuration() const { return m_services.configuration; }
    PreferenceStore& preferences() const { return *m_services.preferences; }
    PermissionsService& permissions() const { return *m_services.permissions; }
    RecentUsageRecording& recents() const { return *m_services.recents; }
    HotkeyRegistering& hotkeyService() const { return *m_services.hotkeyService; }
    LaunchAtLoginService& launchAtLoginService() const { return *m_services.launchAtLoginService; }
    FirebaseBootstrap& firebaseBootstrap() const { return *m_services.firebaseBootstrap; }
    AccountProviding& authService() const { return *m_services.authService; }
    PromptLibraryProviding& libraryStore() const { return *m_services.libraryStore; }
    PromptOptimizing& promptOptimizationService() const { return *m_services.promptOptimizationService; }
    UpdateService& updateService() const { return *m_services.updateService; }
    FocusCapturing& accessibilityService() const { return *m_services.accessibilityService; }
    TextDelivering& insertionService() const { return *m_services.insertionService; }
    // The general pasteboard (the diagnostics are copied to it).
    Pasteboard& pasteboard() const { return *m_services.pasteboard; }
    // One share at a time for the whole application (it outlives every view).
    ShareGate& shareGate() const { return *m_shareGate; }
    // The time the state runs on; views that wait (the share banner) use the same.
    std::shared_ptr<Clock> clock() const { return m_services.clock; }
    std::shared_ptr<Sleeper> sleeper() const { return m_services.sleeper; }

    // Set by the application at start-up to show and close the picker.
    std::function<void()> presentPaletteAction;
    std::function<void()> dismissPaletteAction;

    // Derived values, computed afresh on every read. The visible lists are rankings that refer
    // into the library store's lists: a view reads the rows it paints, e.g. visiblePrompts().first(6)
    // for the picker's section, and keeps the ranking no longer than until the next announcement.
    QHash<QString, PromptCategory> categoriesByID() const;
    RankedList<PromptItem> visiblePrompts() const;
    RankedList<SkillItem> visibleSkills() const;
    std::optional<PromptItem> selectedPrompt() const;
    QList<PromptItem> recentPromptItems() const;

    void ensurePromptSelection();

    // Palette invocation and target resolution.
    void handlePaletteInvocation(bool allowCachedTarget);
    std::shared_ptr<FocusedTarget> resolvedInsertionTarget(bool allowCachedTarget);
    // Registers the preferred shortcut; false (and a published failure) when it was refused.
    bool registerHotkey();
    // How old a remembered target may be and still be used.
    static constexpr std::chrono::milliseconds externalTargetFreshness = TargetTracker::externalTargetFreshness;

    // Prompt and skill actions.
    void use(const PromptItem& prompt);
    void copy(const PromptItem& prompt);
    void use(const SkillItem& skill);
    void copy(const SkillItem& skill);
    void insertRaw(const PromptItem& prompt);
    // Puts a rendered prompt on the clipboard at once and publishes the copy (the library's copy
    // and Fill & Copy render it themselves).
    void performCopy(const RenderedPrompt& rendered);
    void confirmVariableAction();
    void copyFailedInsertion();
    QCoro::Task<> share(PromptItem prompt);
    QCoro::Task<> share(SkillItem skill);
    QCoro::Task<> share(PromptCategory category);
    void dismissShareConfirmation(const std::optional<ShareConfirmation>& confirmation);
    void dismissPalette();
    void refreshPermissions();
    void requestAccessibilityPermission();
    void requestPostEventPermission();
    void signIn(QWindow* presentingWindow);
    void signOut();
    // Registers the shortcut and stores it; false when the system refused it (the previous one
    // stays stored and registered, and the refusal is published).
    bool updateShortcut(const KeyboardShortcut& shortcut);
    // While the shortcut recorder listens, the hot key lets go of its combination so that
    // pressing it is recorded, not taken by the grab; afterwards the hot key takes it again, and
    // a failure to do so is published like a refused shortcut.
    void setRecordingShortcut(bool recording);
    void updateOnboardingState();

    PendingVariableAction pendingVariableAction() const { return m_pendingVariableAction; }
    std::shared_ptr<FocusedTarget> lastExternalFocusedTarget() const { return m_targets.lastExternalFocusedTarget(); }
    std::shared_ptr<RunningApplication> lastExternalApplication() const { return m_targets.lastExternalApplication(); }
    bool isFocusTrackingInstalled() const { return m_targets.isFocusTrackingInstalled(); }

    // The message published when the system refuses a shortcut.
    static QString shortcutInUseMessage(const KeyboardShortcut& shortcut);

private:
    void observeState();
    void bootstrap();
    void handleSignedInUser(const std::optional<KestavineUserSession>& user);
    bool registerShortcut(const KeyboardShortcut& shortcut);

    void beginAction(const PromptItem& prompt, PendingVariableAction action);
    void startAction(const RenderedPrompt& rendered, PendingVariableAction action);
    QCoro::Task<> performInsertion(RenderedPrompt rendered);
    QCoro::Task<> performSkillInsertion(SkillItem skill);
    void performSkillCopy(const SkillItem& skill);
    QCoro::Task<> performShare(QString title, std::function<QCoro::Task<QUrl>()> makeURL);
    std::shared_ptr<FocusedTarget> deliveryTarget();
    void recordUse(const PromptItem& prompt);

    Services m_services;
    // Focus tracking and target resolution, over the services above.
    TargetTracker m_targets;
    std::unique_ptr<ShareGate> m_shareGate;
    PendingVariableAction m_pendingVariableAction = PendingVariableAction::insert;
    std::vector<Subscription> m_cancellables;
    // Changes whenever the signed-in user leaves; work begun before then publishes no offer.
    quint64 m_accountGeneration = 0;
    std::optional<QString> m_observedUserID;
    bool m_accessibilityDelivered = false;
};
