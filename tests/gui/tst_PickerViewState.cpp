/*
 * Checks what the picker derives from application state, and what its own actions change. Where a
 * test needs library items, recents, permissions or a share delay, it puts them into an
 * AppStateFixture before make() builds the AppState; a PickerViewState is then constructed on that
 * state and its derived values are compared. Table-driven tests write their input as short text
 * specs, which the helpers turn into items and times of use, and the results are flattened back
 * into strings for comparison. The later tests cover actions: resetting, the order in which fields
 * change, dismissal before another window opens, and a share that outlasts one picker.
 */
#include "support/AppStateFixture.h"

#include "UI/Editors/SkillEditorController.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QTest>

// The picker's own state and what it derives from the hub: the result sections, the library
// list, the readiness row, the account line and which piece the middle shows.
class tst_PickerViewState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a slot with its rows by name: X_data() runs first, then X() once for each row.
    // Renaming one of the two without the other leaves the test without its data.
    void resultSections_data();
    void resultSections();
    void duplicateLibraryIdsKeepTheFirst();
    void libraryResults_data();
    void libraryResults();
    void targetStatus_data();
    void targetStatus();
    void statusLine_data();
    void statusLine();
    void middlePrecedence_data();
    void middlePrecedence();
    void resetRestoresInitialValues();
    void newPromptEditorSetsFieldsInOrder();
    void skillEditorClosesThePanelFirst();
    void shareOutlivesThePickerState();
};

namespace {

// The text is built from the title, so promptItem("a", "Alpha") has the text "Alpha text", and any
// word of the title also occurs in the text.
PromptItem promptItem(const QString& id, const QString& title, const QString& category = QStringLiteral("c1"), qint64 order = 0) {
    return PromptItem{id, title, title + QStringLiteral(" text"), category, order, std::nullopt};
}
// Like promptItem, with no category: the text again repeats the title.
SkillItem skillItem(const QString& id, const QString& title, qint64 order = 0) {
    return SkillItem{id, title, title + QStringLiteral(" text"), std::nullopt, order, std::nullopt};
}

// "a:Alpha,b:Beta" -> items in that order; a category may follow a second colon ("a:Alpha:c2").
QList<PromptItem> prompts(const QString& spec) {
    // Positions in the spec become the sort order: "a:Alpha,b:Beta:c9" gives a order 0 in category
    // c1 and b order 1 in c9. Skipping empty parts makes an empty spec an empty list; otherwise it
    // would yield one item with an empty id.
    QList<PromptItem> items;
    qint64 order = 0;
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bits = part.split(QLatin1Char(':'));
        // value() returns a default for a missing part instead of asserting, so an item without a
        // category falls back to c1.
        items.append(promptItem(bits.value(0), bits.value(1), bits.value(2, QStringLiteral("c1")), order++));
    }
    return items;
}
// The same format as for prompts, but only the id and title are read; a third part would be
// ignored.
QList<SkillItem> skills(const QString& spec) {
    QList<SkillItem> items;
    qint64 order = 0;
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bits = part.split(QLatin1Char(':'));
        items.append(skillItem(bits.value(0), bits.value(1), order++));
    }
    return items;
}

// "a@10,b@3": recent ids with the minutes since their use (newest listed first by the store).
void setUses(const QString& spec, QStringList& ids, QHash<QString, QDateTime>& usedAt) {
    // One fixed instant shared by all calls. Prompts and skills are filled by separate calls, and
    // "a@5" in one must equal "s@5" in the other exactly for the tie row to be a tie.
    static const QDateTime now(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList bits = part.split(QLatin1Char('@'));
        // Ids are appended as written and not sorted by time, so a spec has to list the newest
        // first itself. Prompts and skills also share one usedAt map, so an id used for both kinds
        // would overwrite its first time.
        ids.append(bits[0]);
        // Minutes count backwards from 12:00, so "a@30" was used at 11:30 and "b@1" at 11:59.
        usedAt.insert(bits[0], now.addSecs(-60 * bits.value(1).toInt()));
    }
}

// "recent[Syncing...]:prompt:a,skill:s|prompts[...]:..." describing the sections.
QString describe(const QList<PickerResultSection>& sections) {
    // Each section is written as id/title[subtitle]:ids, for example
    // "recent/Recent[Idle]:prompt:a", and sections are joined with a bar. No sections give an
    // empty string, while even a section without results gives a non-empty one.
    QStringList out;
    for (const PickerResultSection& section : sections) {
        QStringList ids;
        for (const PickerResult& result : section.results) ids.append(result.id());
        out.append(section.id + QLatin1Char('/') + section.title + QLatin1Char('[') + section.subtitle + QStringLiteral("]:") +
                   ids.join(QLatin1Char(',')));
    }
    return out.join(QLatin1Char('|'));
}

// Result ids carry their kind as a prefix, so a mixed list reads "prompt:a,skill:s" and shows both
// kind and order.
QString ids(const QList<PickerResult>& results) {
    QStringList out;
    for (const PickerResult& result : results) out.append(result.id());
    return out.join(QLatin1Char(','));
}

// Everything but the name and the subrole is the same for each target, so a different status
// between two targets comes from one of those two. The time is taken from the fixture's clock.
std::shared_ptr<FocusedTarget> target(AppStateFixture& f, std::optional<QString> name, std::optional<QString> subrole) {
    return std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), name, f.editor, nullptr,
                                           QStringLiteral("AXTextField"), subrole, f.time->now());
}

} // namespace

void tst_PickerViewState::resultSections_data() {
    // QFETCH finds a column by name and checks its type, so a column renamed or retyped here has
    // to change in the test function too. String literals streamed into a row are stored as
    // QString.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("skillLibrary");
    QTest::addColumn<QString>("recentPrompts");
    QTest::addColumn<QString>("recentSkills");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<QString>("expected");

    // The two kinds are merged by time of use: b at 11:59, s at 11:50, a at 11:30. Prompt c has no
    // recorded use and stays out.
    QTest::newRow("blank query with recents: one Recent section, newest first")
        << "a:Alpha,b:Beta,c:Gamma" << "s:Review" << "b@1,a@30" << "s@10" << "" << true
        << "recent/Recent[Syncing...]:prompt:b,skill:s,prompt:a";
    QTest::newRow("spaces and line breaks only count as blank")
        << "a:Alpha" << "" << "a@1" << "" << "  \n\t " << false << "recent/Recent[Idle]:prompt:a";
    // p9 was used one minute ago and p1 nine minutes ago, so p1 is the one that drops out.
    QTest::newRow("nine recents show the newest eight")
        << "p1:One,p2:Two,p3:Three,p4:Four,p5:Five,p6:Six,p7:Seven,p8:Eight,p9:Nine" << ""
        << "p9@1,p8@2,p7@3,p6@4,p5@5,p4@6,p3@7,p2@8,p1@9" << "" << "" << false
        << "recent/Recent[Idle]:prompt:p9,prompt:p8,prompt:p7,prompt:p6,prompt:p5,prompt:p4,prompt:p3,prompt:p2";
    // Recent ids are looked up in the library. Neither is found here, so nothing is left for a
    // Recent section and the blank query falls back to the library.
    QTest::newRow("recents gone from the library: the library's sections instead")
        << "a:Alpha" << "s:Review" << "gone@1" << "gone-skill@2" << "" << false
        << "prompts/Prompts[Idle]:prompt:a|skills/Skills[Reusable instructions]:skill:s";
    // Both times are 11:55, so time alone cannot decide the order; the row fixes the tie-break so
    // the list does not depend on how the merge happens to run.
    QTest::newRow("a prompt and a skill used at the same time: the prompt first")
        << "a:Alpha" << "s:Review" << "a@5" << "s@5" << "" << false << "recent/Recent[Idle]:prompt:a,skill:s";
    // Equal scores rank by title: the six first of seven, and no skills section.
    QTest::newRow("seven matching prompts and no matching skill")
        << "p1:Mail one,p2:Mail two,p3:Mail three,p4:Mail four,p5:Mail five,p6:Mail six,p7:Mail seven" << "s:Review"
        << "" << "" << "mail" << false << "prompts/Prompts[Idle]:prompt:p5,prompt:p4,prompt:p1,prompt:p7,prompt:p6,prompt:p3";
    // "beta" matches one prompt and one skill. Prompt a is recent but does not match, and no
    // Recent section appears beside the matches.
    QTest::newRow("a search skips the recents") << "a:Alpha,b:Beta" << "s:Beta skill" << "a@1" << "" << "beta" << false
                                                  << "prompts/Prompts[Idle]:prompt:b|skills/Skills[Reusable instructions]:skill:s";
    QTest::newRow("empty library, no recents: no section") << "" << "" << "" << "" << "" << false << "";
    // A search without matches stays empty: it falls back neither to the recent prompt a nor to
    // the library.
    QTest::newRow("nothing matches: no section") << "a:Alpha" << "s:Review" << "a@1" << "" << "zzz" << false << "";
}

void tst_PickerViewState::resultSections() {
    QFETCH(QString, library);
    QFETCH(QString, skillLibrary);
    QFETCH(QString, recentPrompts);
    QFETCH(QString, recentSkills);
    QFETCH(QString, query);
    QFETCH(bool, syncing);
    QFETCH(QString, expected);
    AppStateFixture f;
    f.library->promptList = prompts(library);
    f.library->skillList = skills(skillLibrary);
    // Only the syncing row sets a state; the other rows use the fixture's starting state, which
    // the sections show as "Idle".
    if (syncing) f.library->syncState = SyncState::loading();
    setUses(recentPrompts, f.recents->promptIDs, f.recents->usedAt);
    setUses(recentSkills, f.recents->skillIDs, f.recents->usedAt);
    AppState& state = f.make();
    // The main search text belongs to AppState, not to the picker, unlike the library list's own
    // query further down.
    state.query = query;
    PickerViewState picker(state);
    QCOMPARE(describe(picker.resultSections()), expected);
    // hasResults() has to agree with the sections. The expected string is empty exactly when no
    // section is expected, so it serves for both checks.
    QCOMPARE(picker.hasResults(), !expected.isEmpty());
}

// Two library prompts share the id "a". The lookup has to keep the first and list the recent once.
// No time of use is stored for it either, and it still has to appear.
void tst_PickerViewState::duplicateLibraryIdsKeepTheFirst() {
    AppStateFixture f;
    f.library->promptList = {promptItem(QStringLiteral("a"), QStringLiteral("First")), promptItem(QStringLiteral("a"), QStringLiteral("Second"))};
    f.recents->promptIDs = {QStringLiteral("a")};
    AppState& state = f.make();
    PickerViewState picker(state);
    const auto recent = picker.recentPickerResults();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.first().title(), QStringLiteral("First"));
}

void tst_PickerViewState::libraryResults_data() {
    QTest::addColumn<LibraryFilter>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("title");
    // A query of one space counts as no search, so nothing is ranked: a, b, c and then s, t as
    // they stand in the library.
    QTest::newRow("all, blank: prompts then skills in library order")
        << LibraryFilter::all() << " " << "prompt:a,prompt:b,prompt:c,skill:s,skill:t" << "All Library Items";
    QTest::newRow("prompts only") << LibraryFilter::prompts() << "" << "prompt:a,prompt:b,prompt:c" << "Prompts";
    QTest::newRow("skills only, searched") << LibraryFilter::skills() << "tidy" << "skill:t" << "Skills";
    // Prompts a and c both contain "note", but a is in c1, so filtering by c2 leaves only c.
    QTest::newRow("category with a search: its prompts ranked, never skills")
        << LibraryFilter::category(QStringLiteral("c2")) << "note" << "prompt:c" << "Work";
    // Prompt b still refers to c9, which has no category entry. The filter compares ids, so b is
    // found, and the title falls back to "Category" because there is no name to show.
    QTest::newRow("category gone from the library keeps its prompts")
        << LibraryFilter::category(QStringLiteral("c9")) << "" << "prompt:b" << "Category";
}

void tst_PickerViewState::libraryResults() {
    QFETCH(LibraryFilter, filter);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QFETCH(QString, title);
    AppStateFixture f;
    // Only c1 and c2 exist here. The prompt list below deliberately uses c9 as well, for the row
    // about a category that is gone.
    f.library->categoryList = {PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt},
                               PromptCategory{QStringLiteral("c2"), QStringLiteral("Work"), std::nullopt, 1, std::nullopt}};
    f.library->promptList = prompts(QStringLiteral("a:Alpha note:c1,b:Beta:c9,c:Gamma note:c2"));
    f.library->skillList = skills(QStringLiteral("s:Review,t:Tidy up"));
    AppState& state = f.make();
    PickerViewState picker(state);
    picker.libraryFilter = filter;
    picker.libraryQuery = query;
    QCOMPARE(ids(picker.libraryResults()), expected);
    QCOMPARE(picker.libraryFilterTitle(), title);
}

void tst_PickerViewState::targetStatus_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("posting");
    QTest::addColumn<QString>("target"); // none, field, password, unnamed
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("icon");
    // The colour role travels as an int, so the column needs no registered type and a failed
    // comparison prints a number.
    QTest::addColumn<int>("tint");
    const QString ready = QStringLiteral("Kestavine will preserve your clipboard when paste fallback is needed.");
    const QString permissions = QStringLiteral("Grant permissions before using insert.");
    // Permissions are checked before the target: a perfectly usable field is captured here and the
    // row still asks for permissions.
    QTest::newRow("accessibility missing, whatever the target")
        << false << true << "field" << false << "Permissions needed" << permissions << "hand.raised" << int(Theme::Role::orange);
    // The password field would give a red lock on its own; the missing permission has to win over
    // it.
    QTest::newRow("event posting missing") << true << false << "password" << false << "Permissions needed" << permissions
                                           << "hand.raised" << int(Theme::Role::orange);
    QTest::newRow("no target") << true << true << "none" << false << "No editable field captured"
                               << QString::fromUtf8("Click a text field, then press ⇧⌘P.") << "exclamationmark.circle"
                               << int(Theme::Role::orange);
    QTest::newRow("password field") << true << true << "password" << false << "Password fields are not supported"
                                    << "Copy instead if you need to paste manually." << "lock.circle" << int(Theme::Role::red);
    QTest::newRow("ready") << true << true << "field" << true << "Ready to insert into Editor" << ready
                           << "checkmark.circle.fill" << int(Theme::Role::green);
    // The name is optional in a target. Without one the title uses a general phrase, and the
    // target still counts as ready.
    QTest::newRow("ready, application without a name") << true << true << "unnamed" << true
                                                        << "Ready to insert into the selected app" << ready
                                                        << "checkmark.circle.fill" << int(Theme::Role::green);
}

void tst_PickerViewState::targetStatus() {
    QFETCH(bool, accessibility);
    QFETCH(bool, posting);
    QFETCH(QString, target);
    QFETCH(bool, ready);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, icon);
    QFETCH(int, tint);
    AppStateFixture f;
    f.trust->trusted = accessibility;
    f.eventPosting->granted = posting;
    AppState& state = f.make();
    // The leading :: is needed because QFETCH declared a local string called target, which hides
    // the helper function. For "none" no branch applies and the focused target stays unset.
    if (target == QLatin1String("field")) state.focusedTarget = ::target(f, QStringLiteral("Editor"), std::nullopt);
    if (target == QLatin1String("password"))
        state.focusedTarget = ::target(f, QStringLiteral("Editor"), QStringLiteral("AXSecureTextField"));
    if (target == QLatin1String("unnamed")) state.focusedTarget = ::target(f, std::nullopt, std::nullopt);
    PickerViewState picker(state);
    // The status is taken once, so the five comparisons below describe the same result.
    const PickerTargetStatus status = picker.targetStatus();
    QCOMPARE(status.isReady(), ready);
    QCOMPARE(status.title(), title);
    QCOMPARE(status.detail(), detail);
    QCOMPARE(status.icon(), icon);
    QCOMPARE(int(status.tint()), tint);
}

void tst_PickerViewState::statusLine_data() {
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("user"); // none, or "email|name"
    QTest::addColumn<QString>("expected");
    QTest::newRow("signed out") << true << "none" << "Sign in to sync your library";
    QTest::newRow("e-mail first") << true << "a@example.com|Ada" << "a@example.com";
    QTest::newRow("display name without e-mail") << true << "|Ada" << "Ada";
    QTest::newRow("neither") << true << "|" << "Signed in";
    // The expected text is left empty because the test compares this row with the issue that the
    // state itself reports.
    QTest::newRow("configuration issue wins over the account") << false << "a@example.com|Ada" << "";
}

void tst_PickerViewState::statusLine() {
    QFETCH(bool, configured);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    AppStateFixture f;
    AppState& state = f.make(configured);
    if (user != QLatin1String("none")) {
        // Empty parts are kept, so "|Ada" gives an empty e-mail and a name, and "|" gives two
        // empty parts. Both indexes below exist as long as the spec contains a bar.
        const QStringList parts = user.split(QLatin1Char('|'));
        // An empty part becomes an absent value and not an empty string, so the rows test a
        // missing e-mail or name.
        auto optional = [](const QString& s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
        f.account->user = KestavineUserSession{QStringLiteral("uid-1"), optional(parts[0]), optional(parts[1]), std::nullopt};
    }
    PickerViewState picker(state);
    if (!configured) {
        // QVERIFY leaves the function when it fails, so the next line dereferences the issue only
        // if there is one.
        QVERIFY(state.configurationIssue());
        QCOMPARE(picker.statusLine(), *state.configurationIssue());
    } else {
        QCOMPARE(picker.statusLine(), expected);
    }
}

void tst_PickerViewState::middlePrecedence_data() {
    QTest::addColumn<bool>("variableForm");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("posting");
    QTest::addColumn<int>("expected");
    using M = PickerViewState::Middle;
    // The sign-in and both permissions are missing as well, so this row shows that the form comes
    // before all of them.
    QTest::newRow("variable form before a missing sign-in") << true << false << true << false << false << int(M::variableForm);
    QTest::newRow("signed out") << false << false << true << true << true << int(M::signIn);
    // Accessibility is missing too: a configuration issue shows the sign-in piece even for a
    // signed-in user, and it comes before the permissions.
    QTest::newRow("signed in with a configuration issue") << false << true << false << false << true << int(M::signIn);
    QTest::newRow("accessibility missing") << false << true << true << false << true << int(M::permissions);
    // Together with the row above this shows that either missing permission is enough on its own.
    QTest::newRow("event posting missing") << false << true << true << true << false << int(M::permissions);
    QTest::newRow("everything in place") << false << true << true << true << true << int(M::searchAndResults);
}

void tst_PickerViewState::middlePrecedence() {
    QFETCH(bool, variableForm);
    QFETCH(bool, signedIn);
    QFETCH(bool, configured);
    QFETCH(bool, accessibility);
    QFETCH(bool, posting);
    QFETCH(int, expected);
    AppStateFixture f;
    f.trust->trusted = accessibility;
    f.eventPosting->granted = posting;
    AppState& state = f.make(configured);
    if (signedIn) f.signIn();
    // A stored prompt is what brings up the form; the test fills in no values for it.
    if (variableForm) state.activeVariablePrompt = promptItem(QStringLiteral("p"), QStringLiteral("Letter {{name}}"));
    PickerViewState picker(state);
    QCOMPARE(int(picker.middle()), expected);
}

// Each field checked below is first given a value that differs from its initial one; otherwise a
// field that reset() skipped would still compare equal.
void tst_PickerViewState::resetRestoresInitialValues() {
    AppStateFixture f;
    AppState& state = f.make();
    PickerViewState picker(state);
    QWindow window;
    picker.searchFocused = true;
    // QPointer does not own the window, which lives on the stack. It is still alive at the check,
    // so a null pointer there comes from reset() and not from the window's destruction.
    picker.window = QPointer<QWindow>(&window);
    picker.route = PickerPanelRoute::library;
    picker.editorReturnRoute = PickerPanelRoute::library;
    picker.libraryQuery = QStringLiteral("mail");
    picker.libraryFilter = LibraryFilter::skills();
    picker.libraryFillPrompt = promptItem(QStringLiteral("p"), QStringLiteral("P"));
    picker.libraryFillValues = QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Ada")}};
    picker.reset();
    QCOMPARE(picker.searchFocused(), false);
    QVERIFY(!picker.window());
    QCOMPARE(picker.route(), PickerPanelRoute::picker);
    QCOMPARE(picker.editorReturnRoute(), PickerPanelRoute::picker);
    QCOMPARE(picker.libraryQuery(), QString());
    QCOMPARE(picker.libraryFilter(), LibraryFilter::all());
    QVERIFY(!picker.libraryFillPrompt());
    QVERIFY(picker.libraryFillValues().isEmpty());
}

void tst_PickerViewState::newPromptEditorSetsFieldsInOrder() {
    AppStateFixture f;
    AppState& state = f.make();
    PickerViewState picker(state);
    picker.route = PickerPanelRoute::library;
    // Set beforehand so that opening the editor really has a prompt to clear.
    picker.libraryFillPrompt = promptItem(QStringLiteral("p"), QStringLiteral("P"));
    QStringList order;
    // Holds the subscriptions for the whole test. It is declared after the list its callbacks
    // write to, so it is destroyed before that list.
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(picker.editorReturnRoute.subscribe([&](const PickerPanelRoute&) { order.append(QStringLiteral("return")); }));
    subscriptions.push_back(picker.libraryFillPrompt.subscribe([&](const std::optional<PromptItem>&) { order.append(QStringLiteral("fill")); }));
    subscriptions.push_back(picker.route.subscribe([&](const PickerPanelRoute&) { order.append(QStringLiteral("route")); }));
    // Drops whatever was recorded while the subscriptions were set up, so only the changes made by
    // the call below are compared.
    order.clear();
    // The route has to change last: whoever reacts to it then finds the return route already
    // stored and the old fill prompt already cleared.
    picker.openNewPromptEditor(PickerPanelRoute::library);
    QCOMPARE(order, (QStringList{QStringLiteral("return"), QStringLiteral("fill"), QStringLiteral("route")}));
    QCOMPARE(picker.route(), PickerPanelRoute::newPrompt);
    QCOMPARE(picker.editorReturnRoute(), PickerPanelRoute::library);
    QVERIFY(!picker.libraryFillPrompt());
}

void tst_PickerViewState::skillEditorClosesThePanelFirst() {
    AppStateFixture f;
    AppState& state = f.make();
    state.palettePresented = true;
    PickerViewState picker(state);
    // Starts as true so that the check below also fails if the dismissal action never runs.
    bool windowShownBeforeDismissal = true;
    // Runs in the middle of openSkillEditor() and records whether the editor window is already
    // visible at that moment. The window may not exist yet, hence the null check.
    state.dismissPaletteAction = [&] {
        ++f.dismissed;
        QWidget* window = SkillEditorController::shared().window();
        windowShownBeforeDismissal = window && window->isVisible();
    };
    picker.openSkillEditor();
    QCOMPARE(f.dismissed, 1);
    QVERIFY(!windowShownBeforeDismissal);
    QVERIFY(!state.palettePresented());
    // The skill editor is a window of its own, so opening it leaves the panel's route alone.
    QCOMPARE(picker.route(), PickerPanelRoute::picker);
    QWidget* window = SkillEditorController::shared().window();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("New Skill"));
    // The controller is shared and outlives this test, so its window would otherwise stay visible
    // for whatever runs next.
    window->hide();
}

// A running share has to belong to the application state and not to the picker, because the picker
// can be destroyed while the share is under way.
void tst_PickerViewState::shareOutlivesThePickerState() {
    AppStateFixture f;
    f.library->shareDelay = std::chrono::milliseconds(2000);
    AppState& state = f.make();
    f.signIn();
    const PromptItem letter = promptItem(QStringLiteral("p1"), QStringLiteral("Letter"));
    {
        // The panel's view state of one showing starts a share, then goes away with the panel.
        PickerViewState first(state);
        QVERIFY(first.sharePrompt(letter));
        // Lets the share begin; its 2000 ms delay has not passed, so it is still pending when the
        // first picker is destroyed.
        f.settle();
    }
    PickerViewState second(state);
    QCOMPARE(second.sharingTargetID(), std::optional<QString>(QStringLiteral("prompt:p1")));
    // One share at a time: while the prompt is being shared, a second request is refused with
    // false. The list of shares below confirms that the skill never reached the library.
    QVERIFY(!second.shareSkill(skillItem(QStringLiteral("s1"), QStringLiteral("Review"))));
    // Moves the fixture on by exactly the share delay, which completes the share without a real
    // wait of two seconds.
    f.advance(2000);
    QVERIFY(!second.sharingTargetID());
    QCOMPARE(f.library->shares, QStringList{QStringLiteral("prompt:p1")});
    QVERIFY(state.shareConfirmation());
}

// Creates the application object and runs the slots. The moc include below it is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_PickerViewState)
#include "tst_PickerViewState.moc"
