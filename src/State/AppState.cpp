/*
 * Ties the services of the application to the state its windows show. Construction subscribes to
 * the session and the permission flags, then starts the services; from there a palette invocation
 * picks a target, and an action on a prompt or skill renders text, delivers or copies it, and
 * publishes the outcome in lastInsertionResult, insertionRecovery and shareConfirmation. Delivery
 * and sharing are coroutines, so state can change while they wait: they note m_accountGeneration
 * before the first wait and compare it afterwards, to keep content of an account that has left
 * from being offered again. updateOnboardingState() is the one place here that chooses the root
 * destination.
 */
#include "State/AppState.h"

#include "Services/Account/AuthService.h"
#include "Services/Delivery/AccessibilityService.h"
#include "Services/Delivery/InsertionService.h"
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "Services/Library/PromptOptimizationService.h"
#include "Services/Local/HotkeyService.h"
#include "Services/Local/RecentUsageStore.h"
#include "Services/Local/UserDefaults.h"
#include "System/linux/LinuxSystem.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MainTask.h"
#include "Utilities/PromptSearchRanker.h"
#include "Utilities/PromptTemplateParser.h"
#include "Utilities/SkillSearchRanker.h"

#include <QPointer>
#include <QWindow>
#include <QUuid>

#include <algorithm>
#include <exception>

namespace {
InsertionResult copiedResult() {
    return {true, InsertionMethod::copiedOnly, QStringLiteral("Prompt copied to clipboard."), std::nullopt};
}

// The reason is fixed to unknown, so what went wrong is told by the message alone.
InsertionResult failedResult(QString message) {
    return {false, std::nullopt, std::move(message), InsertionFailureReason::unknown};
}

QString notSignedInShareMessage() {
    return QStringLiteral("Couldn't create share link: You're not signed in.");
}

// A skill travels as a prompt with its text as written.
RenderedPrompt renderedSkill(const SkillItem& skill) {
    // The prefix keeps the id of a wrapped skill apart from that of a prompt. The wrapper serves
    // delivery only; usage is recorded with the SkillItem itself.
    PromptItem wrapped{QStringLiteral("skill:") + skill.id, skill.title, skill.text, QStringLiteral("skills"),
                       skill.order, skill.createdAt};
    return RenderedPrompt{wrapped, skill.text, QMap<QString, QString>()};
}

RenderedPrompt renderedWithValues(const PromptItem& prompt, const QMap<QString, QString>& values) {
    return RenderedPrompt{prompt, PromptTemplateParser::render(prompt.text, values), values};
}
} // namespace

// The tracker's inputs are read from m_services because the parameter has already been moved from.
// Members are initialised in the order of their declaration, so m_services must stay declared
// before m_targets.
AppState::AppState(Services services, QObject* parent)
    : ObservableObject(parent), m_services(std::move(services)),
      m_targets(TargetTracker::Inputs{m_services.permissions, m_services.accessibilityService, m_services.workspace,
                                      m_services.focusEvents, m_services.clock, m_services.sleeper,
                                      m_services.ownProcessID, m_services.ownBundleIdentifier}),
      m_shareGate(std::make_unique<ShareGate>(*this)) {
    // Subscribing comes first, so that what start() and refresh() publish during bootstrap()
    // reaches the handlers.
    observeState();
    bootstrap();
}

AppState::~AppState() = default;

AppState& AppState::shared() {
    // Never released: every service, subscription and registration lives as long as the process.
    static AppState* const instance = new AppState(makeSystemServices());
    return *instance;
}

// Builds the production set of services in order of dependency: the configuration first, since
// accounts, library and updates read it, and permissions and preferences before the insertion
// service that asks them.
AppState::Services AppState::makeSystemServices() {
    const LinuxSystem& system = LinuxSystem::shared();
    Services s;
    s.configuration = AppConfiguration::load();
    // The two process-wide singletons are only referred to.
    s.preferences = std::shared_ptr<PreferenceStore>(std::shared_ptr<PreferenceStore>(), &PreferenceStore::shared());
    s.permissions = std::make_shared<PermissionsService>(system.accessibilityTrust, system.eventPosting);
    s.recents = std::make_shared<RecentUsageStore>();
    // A shared_ptr made from an empty owner and a raw pointer has no control block, so dropping
    // the last copy does not delete the singleton.
    s.hotkeyService = std::shared_ptr<HotkeyService>(std::shared_ptr<HotkeyService>(), &HotkeyService::shared());
    s.launchAtLoginService = std::make_shared<LaunchAtLoginService>(system.loginItem);
    s.firebaseBootstrap = std::make_shared<FirebaseBootstrap>(s.configuration);

    const FirebaseRuntimeConfiguration& firebase = s.configuration.firebase;
    // This one instance goes to the library store and the prompt optimisation service as well, so
    // all three work on the same session.
    auto account = std::make_shared<AuthService>(
        AuthService::Configuration{firebase.apiKey, firebase.clientID, firebase.reversedClientID, firebase.isConfigured(),
                                   s.configuration.endpoints},
        AuthService::Dependencies{system.secureStore, &UserDefaults::standard(), system.webAuthentication, s.clock});
    s.authService = account;
    s.libraryStore = std::make_shared<LibraryStore>(
        std::make_shared<FirestoreRESTClient>(s.configuration.endpoints, firebase.projectID), account,
        s.configuration.logicalLibraryAppID, s.configuration.publicShareBaseURL);
    s.promptOptimizationService =
        std::make_shared<PromptOptimizationService>(s.configuration.endpoints, firebase.projectID, account);
    s.updateService = std::make_shared<UpdateService>(s.configuration.endpoints.releaseFeed,
                                                      QStringLiteral(KESTAVINE_VERSION), system.browser);

    // The tracker, through the returned services, and the insertion service share this instance.
    auto accessibility = std::make_shared<AccessibilityService>(system.accessibility, system.workspace);
    s.accessibilityService = accessibility;
    // Read afresh at every delivery.
    const std::shared_ptr<PermissionsService> permissions = s.permissions;
    const std::shared_ptr<PreferenceStore> preferences = s.preferences;
    // The lambdas capture shared pointers and not s, which is a local and gone by the time a
    // delivery calls them.
    s.insertionService = std::make_shared<InsertionService>(
        InsertionService::Inputs{[permissions] { return permissions->accessibilityGranted(); },
                                 [permissions] { return permissions->postEventGranted(); },
                                 [preferences] { return preferences->preferredInsertionMethod(); }},
        InsertionService::Roles{accessibility, system.pasteboard, system.keyStrokes, system.workspace});
    s.pasteboard = system.pasteboard;
    s.workspace = system.workspace;
    s.focusEvents = system.focusEvents;
    s.ownProcessID = system.ownProcessID;
    s.ownBundleIdentifier = system.ownBundleIdentifier;
    return s;
}

// MARK: start-up

void AppState::observeState() {
    // The callbacks test this pointer before use, so a delivery that arrives after the object is
    // destroyed does nothing.
    QPointer<AppState> weak(this);
    m_cancellables.push_back(m_services.authService->signedInUser().subscribe(
        [weak](const std::optional<KestavineUserSession>& user) {
            if (weak) weak->handleSignedInUser(user);
        }));
    // The pair of flags is delivered once both have a value, then on every assignment of either.
    m_cancellables.push_back(m_services.permissions->accessibilityGranted.subscribe([weak](const bool&) {
        if (!weak) return;
        // The first accessibility value is only half of the pair, so it is noted and no more. The
        // post-event subscription below has no such skip; its first call runs the update for both.
        if (!weak->m_accessibilityDelivered) {
            weak->m_accessibilityDelivered = true;
            return;
        }
        weak->updateOnboardingState();
    }));
    m_cancellables.push_back(m_services.permissions->postEventGranted.subscribe([weak](const bool&) {
        if (weak) weak->updateOnboardingState();
    }));
}

void AppState::handleSignedInUser(const std::optional<KestavineUserSession>& user) {
    const std::optional<QString> uid = user ? std::optional<QString>(user->uid) : std::nullopt;
    // True only when a known user is replaced or signs out. From A to B or from A to nobody
    // counts; from nobody to A, or a repeated delivery of A, does not and leaves open forms alone.
    // Raising the generation tells coroutines that are still waiting that their account has left.
    if (m_observedUserID && m_observedUserID != uid) {
        // The user left: what was opened for their library must not outlive the session.
        ++m_accountGeneration;
        // These four are assigned only when they hold something, so that no empty change is
        // published.
        if (activeVariablePrompt()) activeVariablePrompt = std::nullopt;
        if (!variableValues().isEmpty()) variableValues = QMap<QString, QString>();
        if (insertionRecovery()) insertionRecovery = std::nullopt;
        if (shareConfirmation()) shareConfirmation = std::nullopt;
    }
    // Stored before the library is bound or unbound, so a nested delivery of the same user would
    // not be taken for a departure.
    m_observedUserID = uid;
    if (user) {
        m_services.preferences->lastSignedInUserID = user->uid;
        m_services.libraryStore->bind(user->uid);
    } else {
        m_services.preferences->lastSignedInUserID = std::nullopt;
        m_services.libraryStore->unbind();
    }
    updateOnboardingState();
}

void AppState::bootstrap() {
    // The launch-at-login preference follows the autostart entry that actually exists.
    m_services.launchAtLoginService->correctPreference(*m_services.preferences);
    m_services.firebaseBootstrap->statusMessage = FirebaseBootstrap::message(m_services.firebaseBootstrap->configuration);
    // Must be set before start() and refresh(), because what they publish can run
    // updateOnboardingState(), which treats an issue here as unfinished set-up.
    configurationIssue = m_services.firebaseBootstrap->statusMessage;
    m_services.authService->start();
    m_services.permissions->refresh();
    // A refused shortcut does not stop the start-up; registerShortcut() leaves the message in
    // lastInsertionResult.
    registerHotkey();
    m_targets.startExternalFocusTracking();
    m_targets.rememberFrontmostApplication();
}

// MARK: derived values

QHash<QString, PromptCategory> AppState::categoriesByID() const {
    QHash<QString, PromptCategory> byID;
    for (const auto& category : m_services.libraryStore->currentCategories())
        if (!byID.contains(category.id)) byID.insert(category.id, category);
    return byID;
}

// Nothing is cached: each call ranks the current library again with the current query, recents and
// category, so callers that need the list twice should keep a copy.
QList<PromptItem> AppState::visiblePrompts() const {
    return PromptSearchRanker::rankedPrompts(query(), m_services.libraryStore->currentPrompts(), categoriesByID(),
                                             m_services.recents->recentIDs(), selectedCategoryID());
}

QList<SkillItem> AppState::visibleSkills() const {
    return SkillSearchRanker::rankedSkills(query(), m_services.libraryStore->currentSkills(),
                                           m_services.recents->recentSkillIDs());
}

// Falls back to the first visible prompt when no id is selected or when the query or category
// hides the selected one. The stored id is left as it is, so the selection returns once its prompt
// is visible again. Absent only when nothing is visible.
std::optional<PromptItem> AppState::selectedPrompt() const {
    const auto visible = visiblePrompts();
    if (selectedPromptID()) {
        for (const auto& prompt : visible)
            if (prompt.id == *selectedPromptID()) return prompt;
    }
    if (visible.isEmpty()) return std::nullopt;
    return visible.first();
}

// Puts library prompts in the order of the recents. With recents c, x, a and a library of a, b, c
// the result is c, a: b was not used, and x is no longer in the library.
QList<PromptItem> AppState::recentPromptItems() const {
    const QStringList recentIDs = m_services.recents->recentIDs();
    QList<PromptItem> kept;
    for (const auto& prompt : m_services.libraryStore->currentPrompts())
        if (recentIDs.contains(prompt.id)) kept.append(prompt);
    // Both ids passed the filter above, so indexOf() never gives -1 here.
    std::stable_sort(kept.begin(), kept.end(), [&recentIDs](const PromptItem& a, const PromptItem& b) {
        return recentIDs.indexOf(a.id) < recentIDs.indexOf(b.id);
    });
    return kept;
}

void AppState::ensurePromptSelection() {
    if (selectedPrompt()) return;
    const auto visible = visiblePrompts();
    selectedPromptID = visible.isEmpty() ? std::nullopt : std::optional<QString>(visible.first().id);
}

// MARK: palette invocation and target resolution

bool AppState::registerHotkey() { return registerShortcut(m_services.preferences->preferredShortcut()); }

// The handler does its work in a main task and checks the pointer again there, since the object
// may be gone between the key press and the task. On refusal the message is published and false
// returned; the stored preference is left to the caller.
bool AppState::registerShortcut(const KeyboardShortcut& shortcut) {
    QPointer<AppState> weak(this);
    const bool registered = m_services.hotkeyService->registerShortcut(shortcut, [weak] {
        startMainTask(weak, [weak]() -> QCoro::Task<> {
            if (!weak) co_return;
            // Set before the invocation, so the flag is already in place when presentPaletteAction
            // runs.
            weak->pickerAutoFocusSearch = true;
            weak->handlePaletteInvocation(true);
        });
    });
    if (!registered) lastInsertionResult = failedResult(shortcutInUseMessage(shortcut));
    return registered;
}

QString AppState::shortcutInUseMessage(const KeyboardShortcut& shortcut) {
    return QStringLiteral("The shortcut ") + shortcut.displayLabel() +
           QStringLiteral(" is in use by another application. Choose another in Settings.");
}

// Prepares a fresh palette. The frontmost application and the target are settled before the
// palette is shown, because showing it can move the focus away from the window the text is meant
// for. Traces of the previous use are cleared before presentation too, so the palette does not
// open with an old result or form.
void AppState::handlePaletteInvocation(bool allowCachedTarget) {
    if (allowCachedTarget) m_targets.rememberFrontmostApplication();
    m_services.permissions->refresh();
    focusedTarget = resolvedInsertionTarget(allowCachedTarget);
    query = QString();
    activeVariablePrompt = std::nullopt;
    variableValues = QMap<QString, QString>();
    lastInsertionResult = std::nullopt;
    insertionRecovery = std::nullopt;
    shareConfirmation = std::nullopt;
    palettePresented = true;
    if (presentPaletteAction) presentPaletteAction();
}

std::shared_ptr<FocusedTarget> AppState::resolvedInsertionTarget(bool allowCachedTarget) {
    return m_targets.resolvedInsertionTarget(allowCachedTarget);
}

// MARK: prompt and skill actions

void AppState::use(const PromptItem& prompt) { beginAction(prompt, PendingVariableAction::insert); }

void AppState::copy(const PromptItem& prompt) { beginAction(prompt, PendingVariableAction::copy); }

void AppState::copy(const SkillItem& skill) { performSkillCopy(skill); }

// Takes one of two paths. A prompt without variables is rendered and started at once; one with
// variables only opens the form, and confirmVariableAction() later continues with the action
// stored here.
void AppState::beginAction(const PromptItem& prompt, PendingVariableAction action) {
    const auto names = PromptTemplateParser::variables(prompt.text);
    m_pendingVariableAction = action;
    lastInsertionResult = std::nullopt;
    insertionRecovery = std::nullopt;
    shareConfirmation = std::nullopt;
    if (names.isEmpty()) {
        startAction(renderedWithValues(prompt, QMap<QString, QString>()), action);
        return;
    }
    activeVariablePrompt = prompt;
    QMap<QString, QString> empty;
    // The map is keyed by name, so a variable that occurs twice in the text gets a single empty
    // field.
    for (const auto& token : names) empty.insert(token.name, QString());
    variableValues = empty;
}

// Renders before the task starts, so later edits in the form do not alter what is delivered. The
// form stays open here; it is closed when the insertion succeeds or the copy is done, so a failed
// insertion keeps the values typed.
void AppState::confirmVariableAction() {
    if (!activeVariablePrompt()) return;
    const RenderedPrompt rendered = renderedWithValues(*activeVariablePrompt(), variableValues());
    // The action pending now, not whatever another form set by the time the task runs.
    startAction(rendered, m_pendingVariableAction);
}

void AppState::startAction(const RenderedPrompt& rendered, PendingVariableAction action) {
    startMainTask(this, [this, rendered, action]() -> QCoro::Task<> {
        if (action == PendingVariableAction::copy)
            performCopy(rendered);
        else
            co_await performInsertion(rendered);
    });
}

// Skips the variable form even when the text has variables: it renders with no values and leaves
// the pending action untouched. A successful delivery still closes a form that is open.
void AppState::insertRaw(const PromptItem& prompt) {
    const RenderedPrompt rendered = renderedWithValues(prompt, QMap<QString, QString>());
    startMainTask(this, [this, rendered]() -> QCoro::Task<> { co_await performInsertion(rendered); });
}

void AppState::use(const SkillItem& skill) {
    startMainTask(this, [this, skill]() -> QCoro::Task<> { co_await performSkillInsertion(skill); });
}

std::shared_ptr<FocusedTarget> AppState::deliveryTarget() {
    auto target = focusedTarget();
    // A target whose application has quit cannot take text; look for a live one instead.
    if (target && target->application && target->application->isTerminated()) target.reset();
    if (!target) target = resolvedInsertionTarget(true);
    // Written back so that the next delivery starts from the target actually used, not from one
    // that has quit.
    focusedTarget = target;
    return target;
}

// The prompt is taken by value because the coroutine outlives its caller's arguments once it
// suspends.
QCoro::Task<> AppState::performInsertion(RenderedPrompt rendered) {
    shareConfirmation = std::nullopt;
    const auto target = deliveryTarget();
    // Read before the wait. If it is 4 here and the user signs out during the insertion, it is 5
    // afterwards; the failure is still reported, but the departed account's text is not kept for
    // recovery.
    const quint64 generation = m_accountGeneration;
    const InsertionResult result = co_await m_services.insertionService->insert(rendered, target);
    lastInsertionResult = result;
    // On failure the palette and any form stay open, and the use is not recorded.
    if (!result.succeeded) {
        if (generation == m_accountGeneration)
            insertionRecovery = InsertionRecovery{rendered, rendered.prompt, std::nullopt};
        co_return;
    }
    insertionRecovery = std::nullopt;
    recordUse(rendered.prompt);
    activeVariablePrompt = std::nullopt;
    variableValues = QMap<QString, QString>();
    dismissPalette();
}

// Needs no target and no wait, and unlike an insertion it leaves the palette open.
void AppState::performCopy(const RenderedPrompt& rendered) {
    shareConfirmation = std::nullopt;
    m_services.pasteboard->writeText(Pasteboard::Selection::clipboard, rendered.text);
    lastInsertionResult = copiedResult();
    insertionRecovery = std::nullopt;
    recordUse(rendered.prompt);
    activeVariablePrompt = std::nullopt;
    variableValues = QMap<QString, QString>();
}

QCoro::Task<> AppState::performSkillInsertion(SkillItem skill) {
    // Cleared here because skills do not pass through beginAction(), which does this for prompts.
    insertionRecovery = std::nullopt;
    shareConfirmation = std::nullopt;
    const RenderedPrompt rendered = renderedSkill(skill);
    const auto target = deliveryTarget();
    const quint64 generation = m_accountGeneration;
    const InsertionResult result = co_await m_services.insertionService->insert(rendered, target);
    lastInsertionResult = result;
    if (!result.succeeded) {
        // The prompt slot stays empty and the skill is filled in, which is how
        // copyFailedInsertion() knows what to record.
        if (generation == m_accountGeneration) insertionRecovery = InsertionRecovery{rendered, std::nullopt, skill};
        co_return;
    }
    insertionRecovery = std::nullopt;
    m_services.recents->record(skill);
    dismissPalette();
}

void AppState::performSkillCopy(const SkillItem& skill) {
    insertionRecovery = std::nullopt;
    shareConfirmation = std::nullopt;
    m_services.pasteboard->writeText(Pasteboard::Selection::clipboard, skill.text);
    lastInsertionResult = copiedResult();
    m_services.recents->record(skill);
}

// The way out after a failed insertion: the text already rendered is copied, with the variable
// values filled in at the time. The use is recorded now, since the failed attempt did not do so.
void AppState::copyFailedInsertion() {
    if (!insertionRecovery()) return;
    // A copy, so that the text and items do not depend on the published value while other state is
    // being assigned.
    const InsertionRecovery recovery = *insertionRecovery();
    shareConfirmation = std::nullopt;
    m_services.pasteboard->writeText(Pasteboard::Selection::clipboard, recovery.renderedPrompt.text);
    lastInsertionResult = copiedResult();
    if (recovery.prompt)
        recordUse(*recovery.prompt);
    else if (recovery.skill)
        m_services.recents->record(*recovery.skill);
    insertionRecovery = std::nullopt;
}

// The category is looked up at the time of use, and its name is stored with the prompt; a prompt
// whose category is not in the library is recorded without one.
void AppState::recordUse(const PromptItem& prompt) {
    const auto categories = categoriesByID();
    const auto category = categories.constFind(prompt.categoryID);
    m_services.recents->record(prompt, category == categories.constEnd() ? std::nullopt
                                                                         : std::optional<QString>(category->name));
}

// The three overloads differ only in title and library call. The lambda holds the store and the
// item by value, and performShare() keeps the lambda in its own frame, so both live until the link
// is made.
QCoro::Task<> AppState::share(PromptItem prompt) {
    auto library = m_services.libraryStore;
    return performShare(prompt.title, [library, prompt] { return library->sharePrompt(prompt); });
}

QCoro::Task<> AppState::share(SkillItem skill) {
    auto library = m_services.libraryStore;
    return performShare(skill.title, [library, skill] { return library->shareSkill(skill); });
}

QCoro::Task<> AppState::share(PromptCategory category) {
    auto library = m_services.libraryStore;
    return performShare(category.name, [library, category] { return library->shareCategory(category); });
}

// Makes the link first and touches the clipboard only once there is one, so a failed request
// leaves the user's clipboard as it was. A failure is reported before the generation is compared,
// so its own message is shown even if the account changed meanwhile.
QCoro::Task<> AppState::performShare(QString title, std::function<QCoro::Task<QUrl>()> makeURL) {
    lastInsertionResult = std::nullopt;
    insertionRecovery = std::nullopt;
    const quint64 generation = m_accountGeneration;
    QUrl address;
    std::exception_ptr failure;
    try {
        address = co_await makeURL();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        shareConfirmation = std::nullopt;
        lastInsertionResult = failedResult(QStringLiteral("Couldn't create share link: ") + describeError(failure));
        co_return;
    }
    if (generation != m_accountGeneration) {
        // Signed out while the link was made: the link belongs to the account that left.
        shareConfirmation = std::nullopt;
        lastInsertionResult = failedResult(notSignedInShareMessage());
        co_return;
    }
    const std::shared_ptr<Pasteboard> pasteboard = m_services.pasteboard;
    // Must come before writeText(), which replaces the contents that restore() may have to bring
    // back.
    const PasteboardContents previous = co_await pasteboard->snapshot(Pasteboard::Selection::clipboard);
    // The encoded form keeps the pasted link in one piece: a space, for example, is written as
    // %20.
    const QString link = address.toString(QUrl::FullyEncoded);
    if (pasteboard->writeText(Pasteboard::Selection::clipboard, link)) {
        // The fresh id lets dismissShareConfirmation() tell this confirmation from an earlier one
        // with the same title.
        shareConfirmation = ShareConfirmation{QUuid::createUuid(), title, address, m_services.clock->now()};
        lastInsertionResult = InsertionResult{true, InsertionMethod::copiedOnly,
                                              QStringLiteral("Share link copied to clipboard."), std::nullopt};
    } else {
        // The clipboard was cleared for the link; give the user back what it held.
        pasteboard->restore(Pasteboard::Selection::clipboard, previous);
        shareConfirmation = std::nullopt;
        lastInsertionResult = failedResult(QStringLiteral("Share link created, but Kestavine couldn't copy it."));
    }
}

// Without an argument it clears whatever is shown. With one it clears only that confirmation, so a
// late request for an older one does not hide its successor.
void AppState::dismissShareConfirmation(const std::optional<ShareConfirmation>& confirmation) {
    if (!confirmation) {
        shareConfirmation = std::nullopt;
        return;
    }
    if (shareConfirmation() && shareConfirmation()->id == confirmation->id) shareConfirmation = std::nullopt;
}

void AppState::dismissPalette() {
    // The flag goes first, so the action already sees the palette as dismissed.
    palettePresented = false;
    if (dismissPaletteAction) dismissPaletteAction();
}

void AppState::refreshPermissions() {
    m_services.permissions->refresh();
    updateOnboardingState();
}

void AppState::requestAccessibilityPermission() {
    m_services.permissions->requestAccessibility();
    updateOnboardingState();
}

void AppState::requestPostEventPermission() {
    m_services.permissions->requestPostEventAccess();
    m_services.permissions->refresh();
    // Access may be granted only after this call has returned. A change of either flag then
    // reaches updateOnboardingState() through the subscriptions.
    m_services.permissions->scheduleFollowUpRefreshes();
    updateOnboardingState();
}

void AppState::signIn(QWindow* presentingWindow) {
    // The window may be closed before the task runs; the pointer then becomes null instead of
    // dangling.
    QPointer<QWindow> window(presentingWindow);
    startMainTask(this, [this, window]() -> QCoro::Task<> {
        co_await m_services.authService->signIn(window.data());
        updateOnboardingState();
    });
}

// Clearing forms and unbinding the library is not done here but in handleSignedInUser(), when the
// service publishes that the user is gone.
void AppState::signOut() {
    m_services.authService->signOut();
    updateOnboardingState();
}

// The preference is stored only after the registration succeeded, so a refused shortcut is not
// tried again at the next start.
void AppState::updateShortcut(const KeyboardShortcut& shortcut) {
    if (registerShortcut(shortcut)) {
        m_services.preferences->preferredShortcut = shortcut;
        return;
    }
    // Refused: the previous shortcut stays stored and registered; the published failure names
    // the refused one.
    const auto refusal = lastInsertionResult();
    // The preference still holds the old shortcut, so this registers that one again. It may
    // publish a failure of its own, which is why the refusal is put back afterwards.
    registerHotkey();
    lastInsertionResult = refusal;
}

// Set-up is complete when there is no configuration issue, both permissions are granted and a user
// is signed in.
void AppState::updateOnboardingState() {
    const bool complete = !configurationIssue() && m_services.permissions->accessibilityGranted() &&
                          m_services.permissions->postEventGranted() &&
                          m_services.authService->signedInUser().get().has_value();
    if (complete) {
        // Nothing here sets this back to false. Someone who finished set-up once and later signs
        // out or loses a permission therefore stays in the library; onboarding is chosen only
        // while the flag has never been set.
        m_services.preferences->onboardingCompleted = true;
        if (rootDestination() != RootDestination::library) rootDestination = RootDestination::library;
    } else if (!m_services.preferences->onboardingCompleted() && rootDestination() != RootDestination::onboarding) {
        rootDestination = RootDestination::onboarding;
    }
}
