/*
 * Exercises the picker panel by changing its state or sending simulated clicks and keys, then
 * comparing the shared state with the widgets that present it. Most cases build a
 * PickerPanelFixture, call show(), make a change, and call settle() before checking, so a check
 * placed ahead of settle() may see the view before it has caught up. Navigation goes through
 * p.picker(), hub state through p.state, and accounts, trust and time through p.f. The banner
 * cases move time with advance() instead of waiting. The insertion feedback case does without the
 * panel and hosts its view in a plain widget.
 */
#include "support/PanelFixture.h"

#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/MenuBarPromptEditorView.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Picker/HotkeyTipView.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerSearchField.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Picker/SignInStateView.h"

#include <QApplication>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QStackedWidget>
#include <QTest>

// The picker panel's root view driven as a person would: its routes and keys, the focus of the
// search field, the two-way query, the middle piece, the sign-in state and the share banner.
class tst_MenuBarPickerView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds its cases through these private slots: a slot named X_data runs before X, and
    // X then runs once for each row it added. Renaming one of a pair without the other leaves the
    // QFETCH calls without data.
    void routes_data();
    void routes();
    void escapeOnlyWhileSettingsShow();
    void editorIsBuiltAnewAtEachEntry();
    void searchFocusFollowsRouteAndInvocation_data();
    void searchFocusFollowsRouteAndInvocation();
    void queryIsBoundBothWaysKeepingTheCaret();
    void middleFollowsTheHub();
    void headerFollowsTheHub();
    void signInState_data();
    void signInState();
    void insertionFeedback_data();
    void insertionFeedback();
    void bannerDismissesItselfAfterFiveSeconds();
    void newerShareGetsFullFiveSeconds();
    void reRenderDoesNotRestartTheBannerTimer();
    void dismissButtonRemovesTheBanner();
    void windowIsReported();
    void resetForShowingStartsAfresh();
    void everyRouteScrollsWithTheSlimIndicator_data();
    void everyRouteScrollsWithTheSlimIndicator();
};

namespace {

using Panel = PickerPanelFixture;

// Sends a press and a release to the middle of the widget. A disabled widget does not react, so
// callers press only buttons that should be enabled.
void press(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

} // namespace

// Routes are carried as int because routes() compares the same number with the enum value and with
// the index of the visible page. The order of PickerPanelRoute and the order of the stacked pages
// must therefore agree.
void tst_MenuBarPickerView::routes_data() {
    QTest::addColumn<int>("from");
    // The return route is seeded before the trigger and compared with expectedReturn afterwards.
    // Rows that expect a change start from a different value, so the write can be seen.
    QTest::addColumn<int>("returnRoute");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expectedReturn");
    using R = PickerPanelRoute;
    // The trigger text is matched by the chain of ifs in routes(). A misspelt one does nothing,
    // and the row then fails on its route, since from and to differ in each row.
    QTest::newRow("header settings button") << int(R::picker) << int(R::picker) << "gear" << int(R::settings) << int(R::picker);
    QTest::newRow("settings Back") << int(R::settings) << int(R::picker) << "back" << int(R::picker) << int(R::picker);
    // Escape ignores the stored return route: it is library before and after, yet the panel goes
    // to the picker.
    QTest::newRow("settings Escape, opened from the library, lands on the picker")
        << int(R::settings) << int(R::library) << "escape" << int(R::picker) << int(R::library);
    // Starts with library as the return route, so the expected picker can only come from the
    // argument given to openNewPromptEditor().
    QTest::newRow("new prompt from the picker") << int(R::picker) << int(R::library) << "new:picker" << int(R::newPrompt)
                                                << int(R::picker);
    QTest::newRow("new prompt from the library") << int(R::library) << int(R::picker) << "new:library" << int(R::newPrompt)
                                                 << int(R::library);
    QTest::newRow("editor cancelled, back to the library") << int(R::newPrompt) << int(R::library) << "cancel"
                                                           << int(R::library) << int(R::library);
    QTest::newRow("editor cancelled, back to the picker") << int(R::newPrompt) << int(R::picker) << "cancel" << int(R::picker)
                                                          << int(R::picker);
    // Saving does not follow the return route. It is picker here and stays so, but the panel goes
    // to the library.
    QTest::newRow("editor saved: the library's prompts") << int(R::newPrompt) << int(R::picker) << "saved" << int(R::library)
                                                         << int(R::picker);
}

void tst_MenuBarPickerView::routes() {
    QFETCH(int, from);
    QFETCH(int, returnRoute);
    QFETCH(QString, trigger);
    QFETCH(int, to);
    QFETCH(int, expectedReturn);
    Panel p;
    p.show();
    p.picker().editorReturnRoute = PickerPanelRoute(returnRoute);
    // The route is assigned directly instead of through openNewPromptEditor(), which would
    // overwrite the return route seeded above.
    p.picker().route = PickerPanelRoute(from);
    // These two values are markers: neither is what saving leaves behind, so the checks at the end
    // can tell a reset from an untouched library.
    p.picker().libraryQuery = QStringLiteral("mail");
    p.picker().libraryFilter = LibraryFilter::skills();
    p.settle();
    // Confirms that the starting page is really showing, so that the later checks measure the
    // trigger and not a seed that never took effect.
    QCOMPARE(p.routeIndex(), from);

    if (trigger == QLatin1String("gear")) press(p.view->header()->settingsButton());
    if (trigger == QLatin1String("back")) press(p.view->settingsBackButton());
    if (trigger == QLatin1String("escape")) {
        // The key goes to the root view itself, not to a child that happens to have the focus, so
        // it is the root's own binding that is tried.
        QTest::keyClick(p.view.get(), Qt::Key_Escape);
    }
    // The editor's triggers call the view state directly. These rows cover the routing and the
    // view's response to it, not the buttons that would start them.
    if (trigger == QLatin1String("new:picker")) p.picker().openNewPromptEditor(PickerPanelRoute::picker);
    if (trigger == QLatin1String("new:library")) p.picker().openNewPromptEditor(PickerPanelRoute::library);
    if (trigger == QLatin1String("cancel")) p.picker().editorCancelled();
    if (trigger == QLatin1String("saved")) p.picker().editorSaved();
    p.settle();

    // State and view are checked separately: the first line proves that the route changed, the
    // second that the stack followed it.
    QCOMPARE(int(p.picker().route()), to);
    QCOMPARE(p.routeIndex(), to);
    QCOMPARE(int(p.picker().editorReturnRoute()), expectedReturn);
    // The editor must exist exactly when its route is showing, so this also catches one left over
    // after cancelling or saving.
    QCOMPARE(p.view->promptEditor() != nullptr, to == int(PickerPanelRoute::newPrompt));
    if (trigger == QLatin1String("saved")) {
        // Saving turns "mail" with the skills filter into an empty query with the prompts filter.
        // Either leftover could keep a newly saved prompt out of the list.
        QCOMPARE(p.picker().libraryQuery(), QString());
        QCOMPARE(p.picker().libraryFilter(), LibraryFilter::prompts());
    } else {
        // A cancelled editor leaves the library's search and filter as they were.
        QCOMPARE(p.picker().libraryQuery(), QStringLiteral("mail"));
        QCOMPARE(p.picker().libraryFilter(), LibraryFilter::skills());
    }
}

void tst_MenuBarPickerView::escapeOnlyWhileSettingsShow() {
    Panel p;
    p.show();
    // On the picker route Escape is not bound by the root view.
    QTest::keyClick(p.view->header()->searchField(), Qt::Key_Escape);
    p.settle();
    QCOMPARE(p.picker().route(), PickerPanelRoute::picker);
    // Nor does the settings' binding reach the editor's route (returning to the library): the
    // editor's own cancel may take it back there, never to the picker.
    p.picker().editorReturnRoute = PickerPanelRoute::library;
    p.picker().route = PickerPanelRoute::newPrompt;
    p.settle();
    QTest::keyClick(p.view.get(), Qt::Key_Escape);
    p.settle();
    // Two outcomes are accepted, staying in the editor or returning to the library, so the check
    // only rules out the picker.
    QVERIFY(p.picker().route() != PickerPanelRoute::picker);
}

void tst_MenuBarPickerView::editorIsBuiltAnewAtEachEntry() {
    Panel p;
    p.show();
    p.picker().openNewPromptEditor(PickerPanelRoute::picker);
    p.settle();
    // A QPointer turns null when its object is destroyed, which is how the release is observed
    // below. A raw pointer would dangle, and comparing addresses would prove little, as a new
    // editor could be given the old one's memory.
    QPointer<MenuBarPromptEditorView> first = p.view->promptEditor();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    p.picker().editorCancelled();
    p.settle();
    QVERIFY(!first); // released once the route was left
    p.picker().openNewPromptEditor(PickerPanelRoute::picker);
    p.settle();
    QVERIFY(p.view->promptEditor());
    QVERIFY(p.view->promptEditor()->isVisible());
}

void tst_MenuBarPickerView::searchFocusFollowsRouteAndInvocation_data() {
    QTest::addColumn<bool>("autoFocus");
    QTest::newRow("hot key: focus") << true;
    QTest::newRow("tray click: focus left alone") << false;
}

void tst_MenuBarPickerView::searchFocusFollowsRouteAndInvocation() {
    QFETCH(bool, autoFocus);
    Panel p;
    // Set before show(), because the first focus check looks at what the showing itself did.
    p.state->pickerAutoFocusSearch = autoFocus;
    p.show();
    PickerSearchField* search = p.view->header()->searchField();
    // The widget's real focus and the searchFocused flag are compared separately, since either
    // could change without the other.
    QCOMPARE(search->hasFocus(), autoFocus);
    QCOMPARE(p.picker().searchFocused(), autoFocus);
    // Leaving for the library clears the focus; coming back restores it only on the hot-key path.
    p.picker().route = PickerPanelRoute::library;
    p.settle();
    QVERIFY(!p.picker().searchFocused());
    QVERIFY(!search->hasFocus());
    p.picker().route = PickerPanelRoute::picker;
    p.settle();
    QCOMPARE(search->hasFocus(), autoFocus);
    // A click of the user focuses it as usual, whatever the path.
    if (!autoFocus) {
        QTest::mouseClick(search, Qt::LeftButton);
        p.settle();
        QVERIFY(search->hasFocus());
        QVERIFY(p.picker().searchFocused());
    }
}

void tst_MenuBarPickerView::queryIsBoundBothWaysKeepingTheCaret() {
    Panel p;
    p.show();
    PickerSearchField* search = p.view->header()->searchField();
    QTest::keyClicks(search, QStringLiteral("mial"));
    QCOMPARE(p.state->query(), QStringLiteral("mial"));
    // Fix the typo in the middle: the caret stays where the user put it through the re-render.
    search->setCursorPosition(2);
    // From "mial" with the caret at 2, Backspace gives "mal" with the caret at 1, and typing "a"
    // gives "maal" at 2. Right moves to 3, Backspace gives "mal" at 2, and "i" gives "mail" at 3.
    // Writing the text back into the field on a re-render would send the caret to the end,
    // position 4.
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, QStringLiteral("a"));
    QTest::keyClick(search, Qt::Key_Right);
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, QStringLiteral("i"));
    p.settle();
    QCOMPARE(p.state->query(), QStringLiteral("mail"));
    QCOMPARE(search->text(), QStringLiteral("mail"));
    QCOMPARE(search->cursorPosition(), 3);
    search->setSelection(0, 2);
    // The category has nothing to do with the query, so the field must not be rewritten. Setting
    // even the same text again would drop the selection of "ma".
    p.state->selectedCategoryID = QStringLiteral("c1"); // any announcement of the hub
    p.settle();
    QCOMPARE(search->selectedText(), QStringLiteral("ma"));
    // A query cleared elsewhere (a new invocation) shows at once.
    p.state->query = QString();
    p.settle();
    QCOMPARE(search->text(), QString());
}

void tst_MenuBarPickerView::middleFollowsTheHub() {
    Panel p(false);
    // Trust is missing as well as the account, and the sign-in state must still come first. The
    // steps below then remove one obstacle at a time, which pins the order: sign-in, permissions,
    // search and results.
    p.f.trust->trusted = false;
    p.state->refreshPermissions();
    p.show();
    using M = PickerViewState::Middle;
    QCOMPARE(p.view->middleStack()->currentIndex(), int(M::signIn));
    QVERIFY(p.view->signInStateView()->isVisible());
    // Announced by the account service alone: the view follows it at once.
    p.f.signIn();
    p.settle();
    QCOMPARE(p.view->middleStack()->currentIndex(), int(M::permissions));
    p.f.trust->trusted = true;
    p.state->permissions().refresh();
    p.settle();
    QCOMPARE(p.view->middleStack()->currentIndex(), int(M::searchAndResults));
    // With account and trust both in place, a pending prompt with a placeholder still takes the
    // middle from the search and its results.
    p.state->activeVariablePrompt =
        PromptItem{QStringLiteral("p"), QStringLiteral("Letter"), QStringLiteral("Dear {{name}}"), QStringLiteral("c1"), 0, std::nullopt};
    p.settle();
    QCOMPARE(p.view->middleStack()->currentIndex(), int(M::variableForm));
}

void tst_MenuBarPickerView::headerFollowsTheHub() {
    Panel p(false);
    p.show();
    PickerHeaderView* header = p.view->header();
    QCOMPARE(header->statusLabel()->fullText(), QStringLiteral("Sign in to sync your library"));
    // Plain text format matters for the name below: its tags must appear as typed instead of
    // turning the name bold.
    QCOMPARE(header->statusLabel()->textFormat(), Qt::PlainText);
    p.f.account->user = KestavineUserSession{QStringLiteral("u"), std::nullopt, QStringLiteral("<b>Ada</b>"), std::nullopt};
    p.settle();
    QCOMPARE(header->statusLabel()->fullText(), QStringLiteral("<b>Ada</b>"));
    // The tip: its close button hides it at once and for good.
    QVERIFY(header->hotkeyTipView()->isVisible());
    QCOMPARE(header->hotkeyTipView()->textLabel()->fullText(),
             QString::fromUtf8("Best experience: click into any text field, then press ⇧⌘P to insert."));
    // The shortcut is changed while the tip is showing, so its text has to be rebuilt from the
    // preference: ⇧⌘P gives way to ⌃⌥P without a new showing.
    p.state->preferences().preferredShortcut = KeyboardShortcut{35, 0x40000 | 0x80000};
    p.settle();
    QCOMPARE(header->hotkeyTipView()->textLabel()->fullText(),
             QString::fromUtf8("Best experience: click into any text field, then press ⌃⌥P to insert."));
    press(header->hotkeyTipView()->closeButton());
    p.settle();
    QVERIFY(!header->hotkeyTipView()->isVisible());
    QVERIFY(p.state->preferences().hotkeyTipDismissed());
}

// An empty error means that none is set on the account. The title depends on whether a sign-in is
// running, while the button is enabled only when sign-in is configured and not already running.
void tst_MenuBarPickerView::signInState_data() {
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("authenticating");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("ready to sign in") << true << false << "" << "Sign In with Google" << true;
    QTest::newRow("signing in") << true << true << "" << "Signing In..." << false;
    QTest::newRow("configuration issue") << false << false << "" << "Sign In with Google" << false;
    // A failure leaves the button enabled, so the user can try again with the message in view.
    QTest::newRow("failed sign-in") << true << false << "The sign-in was cancelled." << "Sign In with Google" << true;
}

void tst_MenuBarPickerView::signInState() {
    QFETCH(bool, configured);
    QFETCH(bool, authenticating);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(bool, enabled);
    // The first argument starts the panel signed out, without which the sign-in state would not be
    // showing. The account's fields are then filled in before show(), so the first rendering
    // already has them.
    Panel p(false, configured);
    p.f.account->authenticating = authenticating;
    if (!error.isEmpty()) p.f.account->errorMessage = error;
    p.show();
    SignInStateView* signIn = p.view->signInStateView();
    QVERIFY(signIn->isVisible());
    QCOMPARE(signIn->signInButton()->text(), title);
    QCOMPARE(signIn->signInButton()->isEnabled(), enabled);
    // Without an error the label must be both hidden and empty, so an old message cannot linger in
    // it.
    QCOMPARE(signIn->errorLabel()->isVisible(), !error.isEmpty());
    QCOMPARE(signIn->errorLabel()->fullText(), error);
    QCOMPARE(signIn->explanationLabel()->fullText(),
             QString::fromUtf8("Sign in with Google to sync your library. Once connected, click into any text field and "
                               "press ⇧⌘P to insert."));
}

// Both failure rows expect the same symbol. Only the presence of a recovery decides whether the
// copy button is offered.
void tst_MenuBarPickerView::insertionFeedback_data() {
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<bool>("recovery");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("offer");
    QTest::newRow("success") << true << false << "checkmark.circle.fill" << false;
    QTest::newRow("failure with a recovery") << false << true << "exclamationmark.triangle.fill" << true;
    QTest::newRow("failure without a recovery") << false << false << "exclamationmark.triangle.fill" << false;
}

void tst_MenuBarPickerView::insertionFeedback() {
    QFETCH(bool, succeeded);
    QFETCH(bool, recovery);
    QFETCH(QString, symbol);
    QFETCH(bool, offer);
    // The fixture is declared before the host, so the host and its child view are destroyed first,
    // while the fixture behind the state they use still exists.
    AppStateFixture f;
    AppState& state = f.make();
    QWidget host;
    // The host owns the view as its parent, so nothing here deletes it.
    auto& feedback = *new InsertionFeedbackView(state, &host);
    host.show();
    QApplication::processEvents();
    // The host is already shown, which makes this check meaningful: a child of a hidden parent
    // would report itself invisible in any case.
    QVERIFY(!feedback.isVisible());
    const PromptItem prompt{QStringLiteral("p1"), QStringLiteral("Letter"), QStringLiteral("Dear"), QStringLiteral("c1"), 0, std::nullopt};
    // The recovery is in place before the result is announced, so a view that responds to the
    // result finds both.
    if (recovery) state.insertionRecovery = InsertionRecovery{RenderedPrompt{prompt, QStringLiteral("Dear"), {}}, prompt, std::nullopt};
    state.lastInsertionResult = InsertionResult{succeeded, std::nullopt, QStringLiteral("Editor <i>refused</i> the text."), std::nullopt};
    QApplication::processEvents();
    QVERIFY(feedback.isVisible());
    QCOMPARE(feedback.symbol()->symbol(), symbol);
    QCOMPARE(feedback.messageLabel()->fullText(), QStringLiteral("Editor <i>refused</i> the text."));
    QCOMPARE(feedback.messageLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(feedback.recoveryButton()->isVisible(), offer);
    if (offer) {
        QCOMPARE(feedback.recoveryButton()->text(), QStringLiteral("Copy Prompt Instead"));
        // The button must put the rendered text on the clipboard, not the message or the prompt's
        // title.
        press(feedback.recoveryButton());
        QCOMPARE(f.clipboardText(), QStringLiteral("Dear"));
    }
    state.lastInsertionResult = std::nullopt;
    QApplication::processEvents();
    QVERIFY(!feedback.isVisible());
}

namespace {
// Each call creates a new id, so two confirmations are distinct even with equal titles. The time
// comes from the fixture's clock, the same one that advance() moves.
ShareConfirmation confirmation(AppStateFixture& f, const QString& title) {
    return ShareConfirmation{QUuid::createUuid(), title, QUrl(QStringLiteral("https://share.example.com/public?promptId=u_p_1")),
                             f.time->now()};
}
} // namespace

void tst_MenuBarPickerView::bannerDismissesItselfAfterFiveSeconds() {
    Panel p;
    p.show();
    QVERIFY(!p.view->shareBanner());
    p.state->shareConfirmation = confirmation(p.f, QStringLiteral("Letter"));
    p.settle();
    ShareConfirmationBannerView* banner = p.view->shareBanner();
    QVERIFY(banner);
    QCOMPARE(banner->titleLabel()->fullText(), QStringLiteral("Letter"));
    QCOMPARE(banner->addressLabel()->fullText(), QStringLiteral("https://share.example.com/public?promptId=u_p_1"));
    QVERIFY(banner->addressLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Tests both sides of the limit: at 4999 ms the confirmation still stands, and one more
    // millisecond, 5000 in all, ends it.
    p.f.advance(4999);
    p.settle();
    QVERIFY(p.state->shareConfirmation());
    p.f.advance(1);
    p.settle();
    QVERIFY(!p.state->shareConfirmation());
    QVERIFY(!p.view->shareBanner());
}

void tst_MenuBarPickerView::newerShareGetsFullFiveSeconds() {
    Panel p;
    p.show();
    p.state->shareConfirmation = confirmation(p.f, QStringLiteral("First"));
    p.settle();
    // The first share would end at 5000 ms. The second arrives at 3000, so at 7000 the first one's
    // time is over but the second has had only 4000 and must remain. At 8000 it has had its full
    // 5000 and ends.
    p.f.advance(3000);
    const ShareConfirmation second = confirmation(p.f, QStringLiteral("Second"));
    p.state->shareConfirmation = second;
    p.settle();
    // Compared by id, which tells the two shares apart whether or not the banner widget is reused.
    QCOMPARE(p.view->shareBanner()->confirmation().id, second.id);
    // The first banner's ending (it was replaced) leaves the second in place.
    p.f.advance(4000);
    p.settle();
    QVERIFY(p.state->shareConfirmation());
    QCOMPARE(p.state->shareConfirmation()->id, second.id);
    p.f.advance(1000);
    p.settle();
    QVERIFY(!p.state->shareConfirmation());
}

void tst_MenuBarPickerView::reRenderDoesNotRestartTheBannerTimer() {
    Panel p;
    p.show();
    p.state->shareConfirmation = confirmation(p.f, QStringLiteral("Letter"));
    p.settle();
    ShareConfirmationBannerView* banner = p.view->shareBanner();
    // Each typed "x" changes the query and so makes the panel render again, four times within 4000
    // ms. The banner must remain the same widget throughout. If typing restarted its time, the
    // last restart at 4000 would keep it until 9000 instead of ending at 5000.
    for (int i = 0; i < 4; ++i) {
        p.f.advance(1000);
        QTest::keyClicks(p.view->header()->searchField(), QStringLiteral("x"));
        p.settle();
        QCOMPARE(p.view->shareBanner(), banner);
    }
    p.f.advance(1000);
    p.settle();
    QVERIFY(!p.state->shareConfirmation());
}

void tst_MenuBarPickerView::dismissButtonRemovesTheBanner() {
    Panel p;
    p.show();
    p.state->shareConfirmation = confirmation(p.f, QStringLiteral("Letter"));
    p.settle();
    press(p.view->shareBanner()->dismissButton());
    p.settle();
    // The button must clear the shared confirmation as well as remove the widget.
    QVERIFY(!p.state->shareConfirmation());
    QVERIFY(!p.view->shareBanner());
    // The ended banner's own dismissal comes later and finds nothing of its own to clear.
    const ShareConfirmation next = confirmation(p.f, QStringLiteral("Next"));
    p.state->shareConfirmation = next;
    p.f.advance(5000);
    p.settle();
    QVERIFY(!p.state->shareConfirmation()); // the next one's own 5 seconds
}

void tst_MenuBarPickerView::windowIsReported() {
    Panel p;
    QVERIFY(!p.picker().window());
    p.show();
    // Retries for a while instead of checking once, because the native window may be reported only
    // after show() has returned.
    QTRY_VERIFY(p.picker().window());
    QCOMPARE(p.picker().window().data(), p.view->windowHandle());
    // Handed to the sign-in as it is.
    p.f.signIn();
    // Clearing the user brings back the sign-in state, whose button is needed for the next step.
    p.f.account->user = std::nullopt;
    p.settle();
    press(p.view->signInStateView()->signInButton());
    p.settle();
    QCOMPARE(p.f.account->lastWindow, p.view->windowHandle());
}

void tst_MenuBarPickerView::resetForShowingStartsAfresh() {
    Panel p;
    p.show();
    p.picker().route = PickerPanelRoute::settings;
    p.picker().libraryQuery = QStringLiteral("mail");
    p.settle();
    // Called while the panel is still showing, so the reset itself has to restore the route, the
    // library query and the search focus. The settle() before it makes sure that the settings page
    // had really taken over.
    p.view->resetForShowing();
    p.settle();
    QCOMPARE(p.picker().route(), PickerPanelRoute::picker);
    QCOMPARE(p.routeIndex(), int(PickerPanelRoute::picker));
    QCOMPARE(p.picker().libraryQuery(), QString());
    QVERIFY(p.view->header()->searchField()->hasFocus()); // a hot-key showing
}

// One row per route named here; a route added later needs its own row to be covered.
void tst_MenuBarPickerView::everyRouteScrollsWithTheSlimIndicator_data() {
    QTest::addColumn<int>("route");
    using R = PickerPanelRoute;
    QTest::newRow("picker") << int(R::picker);
    QTest::newRow("library") << int(R::library);
    QTest::newRow("settings") << int(R::settings);
    QTest::newRow("new prompt") << int(R::newPrompt);
}

// The scrolling parts of a route (not a text field's own bar): a style's scroll bar, with its
// arrow buttons and filled track, would run into the panel's rounded corner.
void tst_MenuBarPickerView::everyRouteScrollsWithTheSlimIndicator() {
    QFETCH(int, route);
    Panel p(true, true, true);
    p.picker().route = PickerPanelRoute(route);
    p.show();
    // Only the page being shown is searched, so scroll areas on the other pages of the stack are
    // not counted.
    QWidget* page = p.view->routeStack()->currentWidget();
    int areas = 0;
    for (QAbstractScrollArea* area : page->findChildren<QAbstractScrollArea*>()) {
        // findChildren() searches recursively and also returns areas inside separate windows, such
        // as a combo box's popup list. The window comparison drops those, and the casts drop the
        // text editors.
        if (qobject_cast<QTextEdit*>(area) || qobject_cast<QPlainTextEdit*>(area) || area->window() != p.view.get()) continue;
        ++areas;
        // The limit applies to the width the bar asks for, so it holds even when the content is
        // too short to need scrolling. The class name in the message tells which area failed.
        QVERIFY2(area->verticalScrollBar()->sizeHint().width() <= 8, area->metaObject()->className());
    }
    // Without this, a page in which no scroll area was found would pass with nothing checked.
    QVERIFY(areas > 0);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(tst_MenuBarPickerView)
#include "tst_MenuBarPickerView.moc"
