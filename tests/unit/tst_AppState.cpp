/*
 * Runs AppState against fakes and checks what it does while being built, when a user is delivered,
 * and when its operations and derived lists are used. Every test makes its own AppStateFixture,
 * prepares the fakes, calls make() and works on the returned state. Whatever construction reads
 * must therefore be set before make(). Operations that start a task need f.settle() to let it run,
 * and f.advance() moves the fixture's time on for delays and follow-up reads.
 */
#include "Services/Library/LibraryStore.h"
#include "support/AppStateFixture.h"
#include "support/FakeFirestoreClient.h"

#include <QSignalSpy>
#include <QTest>

// Construction, the two subscriptions, onboarding, the account operations, the shortcut and
// the derived lists.
class tst_AppState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void constructionBootstrapsInOrder();
    void userDeliverySeesThePreviousUser();
    void placeholderConfigurationBlocksOnboarding();
    void launchAtLoginFollowsTheAutostartEntry_data();
    void launchAtLoginFollowsTheAutostartEntry();
    void onboardingCompletesOnceAndStays();
    void signedInUserBindsAndSignOutUnbinds();
    void signedInUserLoadsTheLibraryStore();
    void signInAwaitsTheAccountThenEvaluates();
    void signOutClearsWhatBelongedToTheAccount();
    void permissionOperations();
    void refusedShortcutAtStartUpIsPublished();
    void updateShortcut_data();
    void updateShortcut();
    void derivedListsFollowLibraryQueryAndRecents();
    void selectionFallsBackToTopVisiblePrompt();
    void duplicateCategoryIDsDoNotStopTheProgram();
};

namespace {
// The parameters run id, title, category, text, while PromptItem is filled as id, title, text,
// category. All four are strings, so a swapped pair would still compile. Prompts made without an
// order share order 0.
PromptItem prompt(const QString& id, const QString& title, const QString& category = QStringLiteral("c1"),
                  const QString& text = QStringLiteral("text"), qint64 order = 0) {
    return PromptItem{id, title, text, category, order, std::nullopt};
}
} // namespace

void tst_AppState::constructionBootstrapsInOrder() {
    AppStateFixture f;
    f.workspace->frontmost = f.editor;
    // Set before make(), like the frontmost application, because construction uses both. It
    // differs from the default ⇧⌘P, so the check on the attempts can tell the stored shortcut from
    // the default.
    f.preferences->preferredShortcut = KeyboardShortcut{40, KeyboardShortcut::commandFlag | KeyboardShortcut::optionFlag};
    auto& state = f.make();

    // The immediate "no user" delivery clears the stored id and unbinds the library.
    QCOMPARE(f.preferences->lastSignedInUserID(), std::nullopt);
    QCOMPARE(f.library->events, QStringList{QStringLiteral("unbind")});
    QCOMPARE(f.account->starts, 1);
    QCOMPARE(f.trust->reads, 2); // the service's own first read, then the bootstrap's
    // One entry means a single attempt with the stored shortcut, with no other one tried first.
    QCOMPARE(f.hotkey->attempts, (QList<KeyboardShortcut>{f.preferences->preferredShortcut()}));
    QVERIFY(f.hotkey->registered);
    QCOMPARE(f.focusEvents->monitorInstalls, 1);
    QCOMPARE(f.focusEvents->observerInstalls, 1);
    QVERIFY(state.isFocusTrackingInstalled());
    QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(f.editor));

    QCOMPARE(state.query(), QString());
    QCOMPARE(state.selectedCategoryID(), std::nullopt);
    QCOMPARE(state.selectedSkillID(), std::nullopt);
    QVERIFY(!state.focusedTarget());
    QVERIFY(!state.lastInsertionResult());
    QCOMPARE(state.configurationIssue(), std::nullopt);
    QVERIFY(!state.palettePresented());
    QVERIFY(state.pickerAutoFocusSearch());
    QCOMPARE(state.pendingVariableAction(), AppState::PendingVariableAction::insert);
    // Nothing was shown at start.
    QCOMPARE(f.presented, 0);
}

// Fixes the order inside a user delivery: onboarding is evaluated before the new user is visible
// to that evaluation. A sign-in alone therefore doesn't complete it, which is why later tests call
// refreshPermissions() after f.signIn().
void tst_AppState::userDeliverySeesThePreviousUser() {
    AppStateFixture f;
    auto& state = f.make();
    QVERIFY(!f.preferences->onboardingCompleted());
    // The delivery runs while the user is being assigned, so its evaluation still sees none.
    f.signIn();
    QVERIFY(!f.preferences->onboardingCompleted());
    // The next evaluation sees the user.
    state.refreshPermissions();
    QVERIFY(f.preferences->onboardingCompleted());
}

// A placeholder configuration holds onboarding back whatever else is satisfied. With a user
// present, neither a refresh, a permission request nor another sign-in may complete it.
void tst_AppState::placeholderConfigurationBlocksOnboarding() {
    AppStateFixture f;
    auto& state = f.make(false);
    const auto message = FirebaseBootstrap::message(AppStateFixture::configuration(false));
    // Without this check two empty optionals would compare equal below, and the test would pass
    // with no message at all.
    QVERIFY(message);
    QCOMPARE(state.firebaseBootstrap().statusMessage, message);
    QCOMPARE(state.configurationIssue(), message);
    f.signIn();
    state.refreshPermissions();
    state.requestAccessibilityPermission();
    state.signIn(nullptr);
    f.settle();
    QVERIFY(!f.preferences->onboardingCompleted());
    QCOMPARE(state.rootDestination(), AppState::RootDestination::onboarding);
    // The hot key and focus tracking still start.
    QVERIFY(f.hotkey->registered);
    QVERIFY(state.isFocusTrackingInstalled());
}

void tst_AppState::launchAtLoginFollowsTheAutostartEntry_data() {
    QTest::addColumn<bool>("preference");
    QTest::addColumn<bool>("entryExists");
    QTest::newRow("entry removed outside the application") << true << false;
    QTest::newRow("entry added outside the application") << false << true;
    QTest::newRow("both on") << true << true;
    QTest::newRow("both off") << false << false;
}

// The autostart entry wins over the stored preference: preference true with no entry ends as
// false, preference false with an entry ends as true. Both are set before make() because the
// correction is part of construction.
void tst_AppState::launchAtLoginFollowsTheAutostartEntry() {
    QFETCH(bool, preference);
    QFETCH(bool, entryExists);
    AppStateFixture f;
    f.preferences->launchAtLoginEnabled = preference;
    f.loginItem->registered = entryExists;
    f.make();
    QCOMPARE(f.preferences->launchAtLoginEnabled(), entryExists);
    // Reads the store beneath the preference, so a correction kept just in memory would fail. An
    // optional holding false differs from an empty one, so a missing key fails too.
    QCOMPARE(f.defaults->boolValue(PreferenceStore::launchAtLoginEnabledKey), std::optional<bool>(entryExists));
    // Correcting the preference changes nothing on disk.
    QCOMPARE(f.loginItem->registerCalls + f.loginItem->unregisterCalls, 0);
}

void tst_AppState::onboardingCompletesOnceAndStays() {
    AppStateFixture f;
    f.eventPosting->granted = false;
    auto& state = f.make();
    f.signIn();
    state.refreshPermissions();
    QVERIFY(!f.preferences->onboardingCompleted());
    QCOMPARE(state.rootDestination(), AppState::RootDestination::onboarding);

    // Granting changes just the fake. The state learns of it through the refresh that follows,
    // which also evaluates onboarding again.
    f.eventPosting->granted = true;
    state.refreshPermissions();
    QVERIFY(f.preferences->onboardingCompleted());
    QCOMPARE(state.rootDestination(), AppState::RootDestination::library);

    // Losing a permission and the user never resets it.
    f.trust->trusted = false;
    state.refreshPermissions();
    state.signOut();
    QVERIFY(f.preferences->onboardingCompleted());
    QCOMPARE(state.rootDestination(), AppState::RootDestination::library);
}

// Follows one user id through the stored preference and the library. The first unbind comes from
// construction, before anyone signed in, so the sign-in adds the second event.
void tst_AppState::signedInUserBindsAndSignOutUnbinds() {
    AppStateFixture f;
    auto& state = f.make();
    f.signIn(QStringLiteral("u-7"));
    QCOMPARE(f.preferences->lastSignedInUserID(), std::optional<QString>(QStringLiteral("u-7")));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    QCOMPARE(f.library->events, (QStringList{QStringLiteral("unbind"), QStringLiteral("bind:u-7")}));
    // The store decides that binding the same id again does nothing; the hub passes it on.
    f.signIn(QStringLiteral("u-7"));
    QCOMPARE(f.library->events.last(), QStringLiteral("bind:u-7"));

    state.signOut();
    QCOMPARE(f.account->signOuts, 1);
    QCOMPARE(f.preferences->lastSignedInUserID(), std::nullopt);
    QCOMPARE(f.library->events.last(), QStringLiteral("unbind"));
}

// Uses a real LibraryStore over a fake Firestore client instead of the fake library. This covers
// the way from a sign-in through binding and loading to the derived lists, and back to empty on
// sign-out.
void tst_AppState::signedInUserLoadsTheLibraryStore() {
    AppStateFixture f;
    auto firestore = std::make_shared<FakeFirestoreClient>(f.time);
    firestore->collections.insert(QStringLiteral("categories"),
                                  {FakeFirestoreClient::stringDocument(QStringLiteral("c1"), {{"name", "Writing"}})});
    firestore->collections.insert(
        QStringLiteral("prompts"),
        {FakeFirestoreClient::stringDocument(QStringLiteral("p1"), {{"title", "Hello"}, {"text", "Hi"}, {"categoryId", "c1"}}),
         FakeFirestoreClient::stringDocument(QStringLiteral("p2"), {{"title", "Apology"}, {"text", "Sorry"}, {"categoryId", "c1"}})});
    auto store = std::make_shared<LibraryStore>(firestore, std::make_shared<FakeIDTokenProvider>(), QStringLiteral("app"),
                                                QUrl(QStringLiteral("https://k.app")), f.time, f.time);
    f.libraryStore = store;
    auto& state = f.make();
    QCOMPARE(store->boundUserID(), std::nullopt);

    f.signIn(QStringLiteral("u-7"));
    f.settle();
    QCOMPARE(store->boundUserID(), std::optional<QString>(QStringLiteral("u-7")));
    QVERIFY(store->syncState->isSynced());
    QStringList visible;
    for (const auto& p : state.visiblePrompts()) visible.append(p.id);
    // Apology comes ahead of Hello although the collection lists p1 first, so the order isn't that
    // of the documents.
    QCOMPARE(visible, (QStringList{QStringLiteral("p2"), QStringLiteral("p1")}));
    QCOMPARE(state.categoriesByID().value(QStringLiteral("c1")).name, QStringLiteral("Writing"));
    QCOMPARE(state.selectedPrompt()->id, QStringLiteral("p2"));

    // Searched once, then signed out: nothing keeps the user's texts, not even the search data.
    QString text = store->prompts->first().text;
    // This read matters beyond its result: it makes the state go through the prompts, so data kept
    // for searching exists before the sign-out.
    QVERIFY(!state.visiblePrompts().isEmpty());
    state.signOut();
    QCOMPARE(store->boundUserID(), std::nullopt);
    // QString copies share one buffer with a reference count. isDetached() is true when this local
    // copy is the last holder, so a list or search cache that still had the text would make it
    // false.
    QVERIFY(text.isDetached());
    QVERIFY(state.visiblePrompts().isEmpty());
    QVERIFY(state.categoriesByID().isEmpty());
}

// The delay splits the sign-in into three moments: called, started by the task, and finished 500
// ms later. Onboarding may complete at the last one, not before.
void tst_AppState::signInAwaitsTheAccountThenEvaluates() {
    AppStateFixture f;
    f.account->signInDelay = std::chrono::milliseconds(500);
    auto& state = f.make();
    state.signIn(nullptr); // without a window the account reports that itself

    QCOMPARE(f.account->signIns, 0); // a task, after the call returns
    f.settle();
    QCOMPARE(f.account->signIns, 1);
    QVERIFY(!f.preferences->onboardingCompleted());
    f.advance(500);
    // The user delivery saw no user yet; the evaluation after the awaited sign-in completes it.
    QVERIFY(f.preferences->onboardingCompleted());
}

// Fills the items through use() or by direct assignment, then expects one signOut() to remove them
// all.
void tst_AppState::signOutClearsWhatBelongedToTheAccount() {
    AppStateFixture f;
    auto& state = f.make();
    f.signIn();
    f.library->promptList = {prompt(QStringLiteral("p1"), QStringLiteral("Hello"), QStringLiteral("c1"),
                                    QStringLiteral("Dear {{name}}"))};
    state.use(f.library->promptList.first());
    QVERIFY(state.activeVariablePrompt());
    state.insertionRecovery = InsertionRecovery{{f.library->promptList.first(), QStringLiteral("x"), {}}, std::nullopt, std::nullopt};
    state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(QStringLiteral("https://x")), {}};

    state.signOut();
    QVERIFY(!state.activeVariablePrompt());
    QVERIFY(state.variableValues().isEmpty());
    QVERIFY(!state.insertionRecovery());
    QVERIFY(!state.shareConfirmation());
}

// Counts are relative to the reads already made, so the test doesn't depend on how many
// construction needs. With n follow-up waits, the refresh adds 1 read, and each of the two
// requests adds 1 at once and n within 10 seconds. The total is before + 3 + 2n.
void tst_AppState::permissionOperations() {
    AppStateFixture f;
    auto& state = f.make();
    const int before = f.trust->reads;
    const int followUps = int(PermissionsService::followUpWaits.size());
    state.refreshPermissions();
    QCOMPARE(f.trust->reads, before + 1);
    f.advance(10'000);
    QCOMPARE(f.trust->reads, before + 1); // no follow-up series

    state.requestAccessibilityPermission();
    QCOMPARE(f.trust->requests, 1);
    QCOMPARE(f.trust->reads, before + 2);
    f.advance(10'000);
    QCOMPARE(f.trust->reads, before + 2 + followUps);

    state.requestPostEventPermission();
    QCOMPARE(f.eventPosting->requests, 1);
    QCOMPARE(f.trust->reads, before + 3 + followUps);
    f.advance(10'000);
    QCOMPARE(f.trust->reads, before + 3 + 2 * followUps);
}

// The refusal is set before make() because the first registration happens in construction. The
// failure is published as an insertion result, so readers of lastInsertionResult() must be ready
// for one that no insertion caused.
void tst_AppState::refusedShortcutAtStartUpIsPublished() {
    AppStateFixture f;
    f.hotkey->refused = {KeyboardShortcut::defaultShortcut()};
    auto& state = f.make();
    QVERIFY(state.lastInsertionResult());
    QCOMPARE(state.lastInsertionResult()->succeeded, false);
    QCOMPARE(state.lastInsertionResult()->failureReason, std::optional(InsertionFailureReason::unknown));
    QCOMPARE(state.lastInsertionResult()->message,
             QStringLiteral("The shortcut ⇧⌘P is in use by another application. Choose another in Settings."));
}

void tst_AppState::updateShortcut_data() {
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("stored");
    QTest::newRow("accepted") << false << true;
    QTest::newRow("refused") << true << false;
}

// On acceptance the preference and the registration both move to the wanted shortcut. On refusal
// both end with the previous one, and the message names the refused shortcut.
void tst_AppState::updateShortcut() {
    QFETCH(bool, refused);
    QFETCH(bool, stored);
    AppStateFixture f;
    auto& state = f.make();
    const KeyboardShortcut previous = KeyboardShortcut::defaultShortcut();
    const KeyboardShortcut wanted{40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag};
    // Set after make(), so the default shortcut is already registered and there is a previous one
    // to end up with.
    if (refused) f.hotkey->refused = {wanted};

    QCOMPARE(state.updateShortcut(wanted), stored);
    const KeyboardShortcut expected = stored ? wanted : previous;
    QCOMPARE(f.preferences->preferredShortcut(), expected);
    QCOMPARE(f.hotkey->registered, std::optional(expected));
    if (refused) {
        QVERIFY(state.lastInsertionResult());
        QVERIFY(!state.lastInsertionResult()->succeeded);
        QCOMPARE(state.lastInsertionResult()->message, AppState::shortcutInUseMessage(wanted));
        // The previous shortcut is the default and was not written in this test, so the key must
        // still be absent after a refusal.
        QVERIFY(!f.defaults->contains(PreferenceStore::preferredShortcutKey));
    } else {
        QVERIFY(!state.lastInsertionResult());
    }

    // Whatever is registered opens the palette.
    f.hotkey->press();
    f.settle();
    QCOMPARE(f.presented, 1);
}

// The state is made while the library is empty and the data is put in afterwards, so the lists
// must follow changes and not keep what they held at construction.
void tst_AppState::derivedListsFollowLibraryQueryAndRecents() {
    AppStateFixture f;
    auto& state = f.make();
    QVERIFY(state.visiblePrompts().isEmpty());
    QVERIFY(state.visibleSkills().isEmpty());
    QVERIFY(state.recentPromptItems().isEmpty());

    f.library->categoryList = {PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt},
                               PromptCategory{QStringLiteral("c2"), QStringLiteral("Code"), std::nullopt, 1, std::nullopt}};
    f.library->promptList = {prompt(QStringLiteral("a"), QStringLiteral("Alpha"), QStringLiteral("c1")),
                             prompt(QStringLiteral("b"), QStringLiteral("Beta"), QStringLiteral("c2")),
                             prompt(QStringLiteral("c"), QStringLiteral("Gamma"), QStringLiteral("c1"))};
    f.library->skillList = {SkillItem{QStringLiteral("s1"), QStringLiteral("Review"), QStringLiteral("t"), std::nullopt, 0, std::nullopt}};
    // No prompt has the id gone, and c stands before a although the library lists a first. The
    // expected c, a shows that unknown ids are dropped and the order of the recents is kept.
    f.recents->promptIDs = {QStringLiteral("c"), QStringLiteral("gone"), QStringLiteral("a")};

    auto ids = [](const auto& list) {
        QStringList out;
        for (const auto& p : list) out << p.id;
        return out;
    };
    QCOMPARE(ids(state.recentPromptItems()), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(ids(state.visiblePrompts()).first(), QStringLiteral("c")); // recent first with no query
    QCOMPARE(state.visibleSkills().size(), 1);

    state.selectedCategoryID = QStringLiteral("c2");
    QCOMPARE(ids(state.visiblePrompts()), QStringList{QStringLiteral("b")});
    // The recent list is not filtered by category or query.
    QCOMPARE(state.recentPromptItems().size(), 2);

    state.selectedCategoryID = std::nullopt;
    // The title is Gamma, so the match must ignore case. The category was cleared first to leave
    // the query as the one filter.
    state.query = QStringLiteral("gamma");
    QCOMPARE(ids(state.visiblePrompts()), QStringList{QStringLiteral("c")});
    QCOMPARE(state.categoriesByID().value(QStringLiteral("c2")).name, QStringLiteral("Code"));
}

// Separates the stored selection from the effective one. selectedPromptID keeps an id, while
// selectedPrompt() looks it up among the visible prompts and falls back to the top one.
void tst_AppState::selectionFallsBackToTopVisiblePrompt() {
    AppStateFixture f;
    auto& state = f.make();
    state.selectedPromptID = QStringLiteral("stale");
    state.ensurePromptSelection();
    QCOMPARE(state.selectedPromptID(), std::nullopt); // nothing visible

    f.library->promptList = {prompt(QStringLiteral("a"), QStringLiteral("Alpha")),
                             prompt(QStringLiteral("b"), QStringLiteral("Beta"))};
    state.selectedPromptID = QStringLiteral("b");
    QCOMPARE(state.selectedPrompt()->id, QStringLiteral("b"));
    state.query = QStringLiteral("alpha");
    // Filtered out: the top visible prompt stands in, and the stale id is left alone.
    QCOMPARE(state.selectedPrompt()->id, QStringLiteral("a"));
    // Unlike the first call, something is visible now, so the hidden id b is kept and not cleared.
    state.ensurePromptSelection();
    QCOMPARE(state.selectedPromptID(), std::optional<QString>(QStringLiteral("b")));
}

// Two categories under one id must collapse into one map entry without stopping the program. Which
// of the two names is kept isn't checked.
void tst_AppState::duplicateCategoryIDsDoNotStopTheProgram() {
    AppStateFixture f;
    auto& state = f.make();
    f.library->categoryList = {PromptCategory{QStringLiteral("c"), QStringLiteral("One"), std::nullopt, 0, std::nullopt},
                               PromptCategory{QStringLiteral("c"), QStringLiteral("Two"), std::nullopt, 0, std::nullopt}};
    QCOMPARE(state.categoriesByID().size(), 1);
}

// Runs with a QCoreApplication, so no display is needed. The moc include must follow the class
// because a Q_OBJECT class declared in a .cpp file needs its generated code here.
QTEST_GUILESS_MAIN(tst_AppState)
#include "tst_AppState.moc"
