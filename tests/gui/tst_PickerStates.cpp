/*
 * Drives a shown picker panel with simulated clicks and keys, then compares its widgets with the
 * application state and with what the fakes recorded. Each test, or each table row, gets a new
 * panel fixture, so counters and typed values do not carry over. Fakes are arranged first, then
 * the panel is shown and acted on, and settle() runs before anything is read so that changes have
 * reached the widgets. The variable form is opened through use() or copy() on the state, just as
 * choosing a prompt would, and its controls are reached through small helpers.
 */
#include "support/PanelFixture.h"

#include "UI/Common/ProminentButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/SkillEditorController.h"
#include "UI/Picker/CompactVariableFillView.h"
#include "UI/Picker/PermissionsStateView.h"
#include "UI/Picker/PickerFooterView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerSearchField.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

// The picker's other middle pieces and its footer: the variable form, the permissions state, and
// what each footer control does and when it may.
class tst_PickerStates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void variableFormFieldsFollowTheParser();
    void variableFormContinues_data();
    void variableFormContinues();
    void variableFormBackDiscardsTheValues();
    void variableFormAfterAFailedInsertion();
    void variableFormOfAnotherPromptStartsAfresh();
    void permissions_data();
    void permissions();
    void footerEnablement_data();
    void footerEnablement();
    void footerActions_data();
    void footerActions();
};

namespace {

using Panel = PickerPanelFixture;

// One prompt that covers the parser's cases: "name" occurs twice in the body and once in the
// title, and "topic" has spaces inside its braces. It must give exactly two fields, name at index
// 0 and topic at index 1, and the tests below rely on that order.
const PromptItem letter{QStringLiteral("p-letter"), QStringLiteral("Letter to {{name}}"),
                        QStringLiteral("Dear {{name}},\nabout {{ topic }}: see you, {{name}}."), QStringLiteral("c-mail"), 0,
                        std::nullopt};

// Asks the view on each call instead of keeping a pointer, so a test sees the form as it is at
// that moment.
CompactVariableFillView* form(Panel& p) { return p.view->variableFillView(); }

// Enters the text key by key at the caret, adding to what the field holds. The closing settle()
// lets the edit reach the state and the form re-render, so callers can compare at once. The index
// must be below the number of fields.
void type(Panel& p, int field, const QString& text) {
    QLineEdit* edit = form(p)->fields()[field].edit;
    edit->setFocus();
    QTest::keyClicks(edit, text);
    p.settle();
}

} // namespace

// Follows one form from opening to editing, checking both directions: what is typed reaches the
// state, and a change in the state does not disturb what is being typed.
void tst_PickerStates::variableFormFieldsFollowTheParser() {
    Panel p;
    p.captureTarget();
    p.show();
    // The prompt has variables, so use() opens the form instead of inserting at once.
    p.state->use(letter);
    p.settle();
    QVERIFY(form(p)->isVisible());
    QCOMPARE(form(p)->titleLabel()->fullText(), letter.title);
    // Each name once, in order of first appearance, white space trimmed.
    QCOMPARE(form(p)->fields().size(), 2);
    QCOMPARE(form(p)->fields()[0].label->fullText(), QStringLiteral("name"));
    QCOMPARE(form(p)->fields()[1].label->fullText(), QStringLiteral("topic"));
    QCOMPARE(form(p)->fields()[0].edit->placeholderText(), QStringLiteral("Value"));
    // The keyboard goes to the first field, not to the search above.
    QCOMPARE(QApplication::focusWidget(), form(p)->fields()[0].edit);
    // Every edit lands in the hub, under its name; the other entries stay.
    type(p, 1, QStringLiteral("lunch"));
    // "name" is there with an empty value although nobody typed into it: opening the form makes an
    // entry for each variable, and an edit changes only its own.
    QCOMPARE(p.state->variableValues(), (QMap<QString, QString>{{"name", ""}, {"topic", "lunch"}}));
    // A value set elsewhere shows; one typed keeps its caret through the re-render.
    QLineEdit* topic = form(p)->fields()[1].edit;
    // Puts the caret after "lu" in "lunch". A re-render that set the text again would move it to
    // the end, position 5, so finding it still at 2 shows that the field was left alone.
    topic->setCursorPosition(2);
    p.state->selectedCategoryID = QStringLiteral("c-code"); // any announcement
    p.settle();
    QCOMPARE(topic->cursorPosition(), 2);
    // Both belong to a failed insertion, and none has taken place.
    QVERIFY(!form(p)->copyInsteadButton()->isVisible());
    QVERIFY(!form(p)->failureLabel()->isVisible());
}

// Covers both purposes of the form and all three ways to confirm it, without testing every
// combination.
void tst_PickerStates::variableFormContinues_data() {
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("how"); // button, return, enter
    QTest::newRow("insert, Continue") << false << "button";
    QTest::newRow("insert, Return") << false << "return";
    QTest::newRow("copy, keypad Enter") << true << "enter";
}

void tst_PickerStates::variableFormContinues() {
    QFETCH(bool, copy);
    QFETCH(QString, how);
    Panel p;
    p.captureTarget();
    p.show();
    // The way the form was opened decides what Continue does later, so the same form ends in a
    // copy or in an insertion.
    if (copy) p.state->copy(letter);
    else p.state->use(letter);
    p.settle();
    // Only the first field is filled; topic stays empty on purpose, to show that Continue does not
    // insist on a value.
    type(p, 0, QStringLiteral("Ada"));
    QLineEdit* field = form(p)->fields()[0].edit;
    if (how == QLatin1String("button")) QTest::mouseClick(form(p)->continueButton(), Qt::LeftButton);
    if (how == QLatin1String("return")) QTest::keyClick(field, Qt::Key_Return);
    // Return and keypad Enter are different key codes in Qt, and a real keypad press also carries
    // the keypad modifier, so each needs its own check.
    if (how == QLatin1String("enter")) QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    p.settle();
    // An empty value is put in as empty text.
    const QString rendered = QStringLiteral("Dear Ada,\nabout : see you, Ada.");
    // Copying fills the clipboard, delivers nothing and leaves the panel open. Inserting makes
    // exactly one delivery and dismisses the panel once, so that the target application can take
    // the text.
    if (copy) {
        QCOMPARE(p.f.clipboardText(), rendered);
        QVERIFY(p.f.delivery->calls.isEmpty());
        QCOMPARE(p.f.dismissed, 0);
    } else {
        QCOMPARE(p.f.delivery->calls.size(), 1);
        QCOMPARE(p.f.delivery->calls[0].rendered.text, rendered);
        QCOMPARE(p.f.dismissed, 1);
    }
    // Done: the form closes and the results show again.
    QVERIFY(!p.state->activeVariablePrompt());
    // The stack's index is compared with the enum's number, so the pages must be added in the
    // order of PickerViewState::Middle.
    QCOMPARE(p.view->middleStack()->currentIndex(), int(PickerViewState::Middle::searchAndResults));
}

// No target is captured, as nothing is to be inserted. Back must clear the values in the state and
// not merely hide the form; otherwise "Ada" would return when the same prompt is opened again.
void tst_PickerStates::variableFormBackDiscardsTheValues() {
    Panel p;
    p.show();
    p.state->use(letter);
    p.settle();
    type(p, 0, QStringLiteral("Ada"));
    QTest::mouseClick(form(p)->backButton(), Qt::LeftButton);
    p.settle();
    QVERIFY(!p.state->activeVariablePrompt());
    QVERIFY(p.state->variableValues().isEmpty());
    QVERIFY(p.f.delivery->calls.isEmpty());
    // Back has no key of its own: Escape leaves the form as it is.
    p.state->use(letter);
    p.settle();
    QTest::keyClick(form(p)->fields()[0].edit, Qt::Key_Escape);
    p.settle();
    QVERIFY(p.state->activeVariablePrompt());
    // A form opened again starts with empty values.
    QCOMPARE(form(p)->fields()[0].edit->text(), QString());
}

// Checks that a failure costs the user nothing: the form, the typed value and a way to get the
// text out all remain.
void tst_PickerStates::variableFormAfterAFailedInsertion() {
    Panel p;
    p.captureTarget();
    // Scripts the answer to the one insertion this test makes; it has to be in place before
    // Continue is clicked.
    p.f.delivery->scripted = {InsertionResult{false, std::nullopt, QStringLiteral("Editor didn't take the pasted text. Copy instead."),
                                              InsertionFailureReason::unknown}};
    p.show();
    p.state->use(letter);
    p.settle();
    type(p, 0, QStringLiteral("Ada"));
    QTest::mouseClick(form(p)->continueButton(), Qt::LeftButton);
    p.settle();
    // The form stays, with the orange message and the offer to copy the same text instead.
    QVERIFY(form(p)->isVisible());
    QCOMPARE(form(p)->failureLabel()->fullText(), QStringLiteral("Editor didn't take the pasted text. Copy instead."));
    QCOMPARE(form(p)->failureLabel()->tint().role, Theme::Role::orange);
    QVERIFY(form(p)->copyInsteadButton()->isVisible());
    QCOMPARE(form(p)->copyInsteadButton()->text(), QStringLiteral("Copy Prompt Instead"));
    // The typed value survives, so the user can try again without filling in the form anew.
    QCOMPARE(form(p)->fields()[0].edit->text(), QStringLiteral("Ada"));
    QCOMPARE(p.f.dismissed, 0);
    QTest::mouseClick(form(p)->copyInsteadButton(), Qt::LeftButton);
    p.settle();
    // The copied text has the values filled in, just as the failed insertion had: "Ada" twice and
    // nothing for topic.
    QCOMPARE(p.f.clipboardText(), QStringLiteral("Dear Ada,\nabout : see you, Ada."));
    // A successful copy clears the failed outcome, so the message and the button that depend on it
    // go together.
    QVERIFY(!form(p)->copyInsteadButton()->isVisible());
    QVERIFY(!form(p)->failureLabel()->isVisible());
    QVERIFY(form(p)->isVisible()); // a recovery copy leaves the form open
}

// Goes from one open form straight to another, without Back in between, and from inserting to
// copying at the same time.
void tst_PickerStates::variableFormOfAnotherPromptStartsAfresh() {
    Panel p;
    p.show();
    p.state->use(letter);
    p.settle();
    type(p, 0, QStringLiteral("Ada"));
    const PromptItem other{QStringLiteral("p-other"), QStringLiteral("Other"), QStringLiteral("{{city}} and {{date}}"),
                           QStringLiteral("c-mail"), 0, std::nullopt};
    p.state->copy(other);
    p.settle();
    // Both prompts have two variables, so the count alone cannot show that the form changed. The
    // name "city" and the empty text do: a form that reused its fields by position would still
    // show "Ada" in the first one.
    QCOMPARE(form(p)->fields().size(), 2);
    QCOMPARE(form(p)->fields()[0].name, QStringLiteral("city"));
    QCOMPARE(form(p)->fields()[0].edit->text(), QString());
    QCOMPARE(form(p)->titleLabel()->fullText(), QStringLiteral("Other"));
}

// There is no row with both granted, because the permissions state shows only while at least one
// is missing.
void tst_PickerStates::permissions_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("posting");
    QTest::newRow("neither") << false << false;
    QTest::newRow("accessibility only") << true << false;
    QTest::newRow("event posting only") << false << true;
}

// Runs through three steps on one panel: the rows as first shown, granting what is missing, then
// losing a permission and finding it again through Re-check.
void tst_PickerStates::permissions() {
    QFETCH(bool, accessibility);
    QFETCH(bool, posting);
    Panel p;
    p.f.trust->trusted = accessibility;
    p.f.eventPosting->granted = posting;
    // The fixture has already built the state, so the flags changed above reach it only through a
    // refresh.
    p.state->permissions().refresh();
    p.show();
    PermissionsStateView* view = p.view->permissionsStateView();
    QVERIFY(view->isVisible());
    QCOMPARE(view->explanationLabel()->fullText(),
             QString::fromUtf8("Kestavine needs Accessibility to detect the focused text field and keyboard event posting for paste "
                               "fallback. The fastest flow is: click a text field, then press ⇧⌘P."));
    // Checks one row against its flag: a green filled check mark and a disabled button when
    // granted, a secondary circle and an enabled button when not. A failing QCOMPARE returns from
    // the lambda alone; the failure is recorded and the test carries on.
    const auto check = [](const PermissionsStateView::Row& row, bool granted) {
        QCOMPARE(row.symbol->symbol(), granted ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        QCOMPARE(row.symbol->tint().role, granted ? Theme::Role::green : Theme::Role::secondary);
        QCOMPARE(row.grant->text(), QStringLiteral("Grant"));
        QCOMPARE(row.grant->isEnabled(), !granted);
    };
    check(view->accessibilityRow(), accessibility);
    check(view->postEventRow(), posting);
    QCOMPARE(view->accessibilityRow().title->fullText(), QStringLiteral("Accessibility"));
    QCOMPARE(view->postEventRow().title->fullText(), QStringLiteral("Keyboard Event Posting"));

    // Grant asks the system; the one granted at once is shown granted at once.
    p.f.trust->requestGrants = true;
    p.f.eventPosting->granted = true; // the user allowed it meanwhile
    // Both counters are added up before clicking, so requests made earlier do not matter. From
    // here "neither" must add 2 and the other two rows 1 each.
    const int requests = p.f.trust->requests + p.f.eventPosting->requests;
    // Only a missing permission's button is clicked, since the button of a granted one is
    // disabled.
    if (!accessibility) QTest::mouseClick(view->accessibilityRow().grant, Qt::LeftButton);
    if (!posting) QTest::mouseClick(view->postEventRow().grant, Qt::LeftButton);
    p.settle();
    QCOMPARE(p.f.trust->requests + p.f.eventPosting->requests, requests + int(!accessibility) + int(!posting));
    // Both granted: the picker leaves this state for the results.
    QCOMPARE(p.view->middleStack()->currentIndex(), int(PickerViewState::Middle::searchAndResults));

    // Re-check reads both flags again at once.
    p.f.trust->trusted = false;
    // Brings the permissions state back, so that there is a Re-check button to click.
    p.state->permissions().refresh();
    p.settle();
    // Granted again without a refresh, so the panel can learn of it only from the click below.
    p.f.trust->trusted = true;
    // Taken after the refresh above, whose reads must not count. The check asks for more reads,
    // not for an exact number, so the button may read the flag more than once.
    const int reads = p.f.trust->reads;
    QTest::mouseClick(p.view->permissionsStateView()->recheckButton(), Qt::LeftButton);
    p.settle();
    QVERIFY(p.f.trust->reads > reads);
    QCOMPARE(p.view->middleStack()->currentIndex(), int(PickerViewState::Middle::searchAndResults));
}

void tst_PickerStates::footerEnablement_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("configured");
    QTest::newRow("signed in") << true << true;
    QTest::newRow("signed out") << false << true;
    // A user with a configuration issue still counts as signed in here.
    QTest::newRow("signed in, configuration issue") << true << false;
}

// New, View Library and Sign Out need an account and follow signedIn. Settings and Quit are
// expected to be enabled in each row, so a signed-out user can still reach them.
void tst_PickerStates::footerEnablement() {
    QFETCH(bool, signedIn);
    QFETCH(bool, configured);
    Panel p(signedIn, configured);
    p.show();
    PickerFooterView* footer = p.view->footer();
    QCOMPARE(footer->newButton()->isEnabled(), signedIn);
    QCOMPARE(footer->libraryButton()->isEnabled(), signedIn);
    QCOMPARE(footer->signOutButton()->isEnabled(), signedIn);
    QVERIFY(footer->settingsButton()->isEnabled());
    QVERIFY(footer->quitButton()->isEnabled());
    QCOMPARE(footer->newButton()->text(), QStringLiteral("New"));
    QCOMPARE(footer->newPromptAction()->text(), QStringLiteral("New Prompt"));
    QCOMPARE(footer->newSkillAction()->text(), QStringLiteral("New Skill"));
}

// The route column is the one expected after the click. Controls that do not navigate expect
// picker, the route the panel starts on.
void tst_PickerStates::footerActions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("route");
    QTest::newRow("View Library") << "library" << int(PickerPanelRoute::library);
    QTest::newRow("Settings...") << "settings" << int(PickerPanelRoute::settings);
    QTest::newRow("New Prompt") << "new prompt" << int(PickerPanelRoute::newPrompt);
    QTest::newRow("New Skill: the panel closes, the route stays") << "new skill" << int(PickerPanelRoute::picker);
    QTest::newRow("Sign Out") << "sign out" << int(PickerPanelRoute::picker);
    QTest::newRow("Quit") << "quit" << int(PickerPanelRoute::picker);
}

// Triggers one control per row and then compares all the effects, including those of the other
// controls. A control that also quit, signed out or closed the panel would therefore fail its row.
void tst_PickerStates::footerActions() {
    QFETCH(QString, control);
    QFETCH(int, route);
    Panel p;
    p.show();
    int quits = 0;
    // Replaces quitting with a counter, as a real quit would end the test program.
    p.picker().quitAction = [&quits] { ++quits; };
    // This value and the fill prompt below are leftovers of an earlier visit to the library. They
    // are set in each row so that the New Prompt row can show that it clears both.
    p.picker().editorReturnRoute = PickerPanelRoute::library;
    p.picker().libraryFillPrompt = letter;
    PickerFooterView* footer = p.view->footer();
    if (control == QLatin1String("library")) QTest::mouseClick(footer->libraryButton(), Qt::LeftButton);
    if (control == QLatin1String("settings")) QTest::mouseClick(footer->settingsButton(), Qt::LeftButton);
    // The two New entries are menu actions; trigger() runs them without opening a popup menu.
    if (control == QLatin1String("new prompt")) footer->newPromptAction()->trigger();
    if (control == QLatin1String("new skill")) footer->newSkillAction()->trigger();
    if (control == QLatin1String("sign out")) QTest::mouseClick(footer->signOutButton(), Qt::LeftButton);
    if (control == QLatin1String("quit")) QTest::mouseClick(footer->quitButton(), Qt::LeftButton);
    p.settle();

    QCOMPARE(int(p.picker().route()), route);
    QCOMPARE(quits, control == QLatin1String("quit") ? 1 : 0);
    QCOMPARE(p.f.account->signOuts, control == QLatin1String("sign out") ? 1 : 0);
    QCOMPARE(p.f.dismissed, control == QLatin1String("new skill") ? 1 : 0);
    if (control == QLatin1String("new prompt")) {
        // The editor must return to the picker it was opened from, not to the library left over
        // from before.
        QCOMPARE(p.picker().editorReturnRoute(), PickerPanelRoute::picker);
        QVERIFY(!p.picker().libraryFillPrompt());
    }
    if (control == QLatin1String("new skill")) {
        QVERIFY(SkillEditorController::shared().window()->isVisible());
        // The controller is shared by the whole process and outlives this panel, so its window is
        // hidden to keep it from staying open in later rows.
        SkillEditorController::shared().window()->hide();
    }
    if (control == QLatin1String("sign out")) {
        // Signed out: the sign-in state, and the footer's signed-in controls off.
        QCOMPARE(p.view->middleStack()->currentIndex(), int(PickerViewState::Middle::signIn));
        // The footer was fetched before signing out, so this also shows that the same footer is
        // updated in place.
        QVERIFY(!footer->libraryButton()->isEnabled());
    }
}

QTEST_MAIN(tst_PickerStates)
#include "tst_PickerStates.moc"
