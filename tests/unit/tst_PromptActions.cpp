/*
 * Runs the insert, copy, recovery and share actions of an application state against scripted
 * collaborators, then compares the published values, the clipboard, the recents log and the
 * recorded delivery calls. Most tests build a Ready fixture, start an action and look twice: right
 * after the call for what changes synchronously, and after settle() or advance() for what the
 * queued task does. Delays, errors and scripted results have to be set before the task reaches
 * them, or the action takes its ordinary path. Actions on placeholder prompts stop at a form, and
 * confirmVariableAction() carries them on.
 */
#include "support/AppStateFixture.h"

#include <QTest>

// The prompt and skill actions: what each publishes, in which order, and what it leaves behind.
class tst_PromptActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beginAction_data();
    void beginAction();
    void failedDeliveryKeepsFormBesideRecovery();
    void confirmUsesTheActionPendingWhenCalled();
    void copyWithPlaceholdersFillsFromTheForm();
    void rawInsertKeepsBracesAndRecoveryUntilOutcome();
    void skillDelivery_data();
    void skillDelivery();
    void skillCopyKeepsTheForm();
    void recoveryCopy_data();
    void recoveryCopy();
    void deliveryWithoutTarget();
    void targetWhoseApplicationQuit();
    void share_data();
    void share();
    void shareKeepsOldBannerDuringNetworkWork();
    void dismissShareConfirmation_data();
    void dismissShareConfirmation();
    void signOutDuringDelivery();
    void signOutDuringShare();
};

namespace {
// Both texts are compared as whole strings, so a change of wording at their source fails several
// tests here.
const QString kInserted = QStringLiteral("Prompt inserted with Accessibility.");
const QString kCopied = QStringLiteral("Prompt copied to clipboard.");

// The id c1 is what the sample prompts refer to, and the name is what the recents log shows after
// the slash, as in "prompt:p1/Mail".
PromptCategory mail() { return PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), std::nullopt, 0, std::nullopt}; }
PromptItem plain() { return PromptItem{QStringLiteral("p1"), QStringLiteral("Plain"), QStringLiteral("Hello there"), QStringLiteral("c1"), 0, std::nullopt}; }
// One placeholder has spaces inside its braces and one has not. The form's keys are "name" and
// "topic", so the inner spaces are not part of the name, yet they vanish with the braces when the
// text is filled.
PromptItem withVariables() {
    return PromptItem{QStringLiteral("p2"), QStringLiteral("Letter"), QStringLiteral("Dear {{name}}, about {{ topic }}."),
                      QStringLiteral("c1"), 0, std::nullopt};
}
// The braces in the text must survive delivery and copying, since a skill is not a template. The
// order is 3 rather than 0 so that losing it on the way to the delivery would show.
SkillItem skill() {
    return SkillItem{QStringLiteral("s1"), QStringLiteral("Review"), QStringLiteral("Check {{this}} as written"),
                     QStringLiteral("review.md"), 3, std::nullopt};
}
// Serves both as the scripted outcome of a delivery and as an old result placed in the state to
// see whether an action clears it. It carries no method because nothing was inserted.
InsertionResult failure(const QString& message = QStringLiteral("Kestavine couldn't reactivate Editor. Copy instead.")) {
    return InsertionResult{false, std::nullopt, message, InsertionFailureReason::appReactivationFailed};
}

// A fixture with a target captured at invocation, a library with one category, and an open palette.
struct Ready : AppStateFixture {
    Ready() {
        make();
        signIn();
        library->categoryList = {mail()};
        // There is a live focus just for the moment of the invocation. Resetting it afterwards
        // means that a later search finds nothing, so a delivery that still has a target can have
        // it only from the capture. targetWhoseApplicationQuit depends on this.
        focus->liveFocus = focus->makeTarget(editor);
        state->handlePaletteInvocation(true);
        focus->liveFocus.reset();
    }
};
} // namespace

// The rows cross the action with the presence of placeholders. Both actions halt at the form when
// there are placeholders, so neither message nor clipboard text appears; of the other two, the
// insertion dismisses the palette and the copy leaves it open.
void tst_PromptActions::beginAction_data() {
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("placeholders");
    QTest::addColumn<QString>("message");       // empty: nothing published yet
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("formOpen");
    QTest::addColumn<int>("dismissals");
    QTest::newRow("insert, no placeholders") << false << false << kInserted << QString() << false << 1;
    QTest::newRow("copy, no placeholders") << true << false << kCopied << QStringLiteral("Hello there") << false << 0;
    QTest::newRow("insert, placeholders open the form") << false << true << QString() << QString() << true << 0;
    QTest::newRow("copy, placeholders open the form") << true << true << QString() << QString() << true << 0;
}

void tst_PromptActions::beginAction() {
    QFETCH(bool, copy);
    QFETCH(bool, placeholders);
    QFETCH(QString, message);
    QFETCH(QString, clipboard);
    QFETCH(bool, formOpen);
    QFETCH(int, dismissals);

    Ready f;
    auto& state = *f.state;
    // An old result and an old banner are planted first, because checking that they are gone would
    // prove nothing if they had been empty from the start.
    state.lastInsertionResult = failure();
    state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};
    const PromptItem p = placeholders ? withVariables() : plain();
    copy ? state.copy(p) : state.use(p);

    // Cleared at once; the delivery itself runs in a task after the call.
    QVERIFY(!state.lastInsertionResult());
    QVERIFY(!state.shareConfirmation());
    QVERIFY(f.delivery->calls.isEmpty());
    // The pending action is recorded for prompts without placeholders too, not just when a form
    // opens.
    QCOMPARE(state.pendingVariableAction(), copy ? AppState::PendingVariableAction::copy : AppState::PendingVariableAction::insert);
    f.settle();

    // A missing result is read as an empty string, which is what the two form rows expect.
    QCOMPARE(state.lastInsertionResult() ? state.lastInsertionResult()->message : QString(), message);
    QCOMPARE(f.clipboardText(), clipboard);
    QCOMPARE(bool(state.activeVariablePrompt()), formOpen);
    QCOMPARE(f.dismissed, dismissals);
    if (formOpen) {
        // Opening the form creates one entry for each placeholder with an empty value, so the
        // names are known before anything is typed. Nothing goes to the recents yet, as the prompt
        // has not been used.
        QCOMPARE(state.variableValues(),
                 (QMap<QString, QString>{{QStringLiteral("name"), QString()}, {QStringLiteral("topic"), QString()}}));
        QVERIFY(f.recents->log.isEmpty());
    } else {
        // Recorded with its category's name.
        QCOMPARE(f.recents->log, QStringList{QStringLiteral("prompt:p1/Mail")});
    }
    // Of the four rows this is the one that reaches the delivery. It must hand over the text
    // unchanged together with the target captured at the invocation, and close the palette.
    if (!copy && !placeholders) {
        QCOMPARE(f.delivery->calls.size(), 1);
        QCOMPARE(f.delivery->calls.first().rendered.text, QStringLiteral("Hello there"));
        QCOMPARE(f.delivery->calls.first().target, state.focusedTarget());
        QVERIFY(!state.palettePresented());
    }
}

// A failed delivery leaves two ways forward at the same time: the recovery offer holding the
// filled text, and the open form with its values for another try. The palette stays and nothing is
// recorded as recent.
void tst_PromptActions::failedDeliveryKeepsFormBesideRecovery() {
    Ready f;
    auto& state = *f.state;
    state.use(withVariables());
    // Set after use(), because opening the form is what puts the two names into the map with empty
    // values.
    state.variableValues = QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("topic"), QStringLiteral("x")}};
    f.delivery->scripted = {failure()};
    state.confirmVariableAction();
    f.settle();
    QCOMPARE(state.lastInsertionResult()->message, failure().message);
    QVERIFY(state.insertionRecovery());
    QCOMPARE(state.insertionRecovery()->renderedPrompt.text, QStringLiteral("Dear Ada, about x."));
    // The offer keeps the prompt with its placeholders next to the filled text: "Dear {{name}},
    // about {{ topic }}." as the source and "Dear Ada, about x." as what would be copied.
    QCOMPARE(state.insertionRecovery()->prompt, std::optional(withVariables()));
    QVERIFY(!state.insertionRecovery()->skill);
    QVERIFY(state.activeVariablePrompt());
    QCOMPARE(state.variableValues().value(QStringLiteral("name")), QStringLiteral("Ada"));
    QCOMPARE(f.dismissed, 0);
    QVERIFY(f.recents->log.isEmpty());
}

// Confirming queues a task, so the pending action and the open prompt can change before it runs.
// Both must be taken at the call; read later, they would be an insert of p3, and the delivery
// would be called.
void tst_PromptActions::confirmUsesTheActionPendingWhenCalled() {
    Ready f;
    auto& state = *f.state;
    state.copy(withVariables());
    state.confirmVariableAction();
    // Another form opens for an insert before the confirmed task runs.
    state.use(PromptItem{QStringLiteral("p3"), QStringLiteral("Other"), QStringLiteral("{{x}}"), QStringLiteral("c1"), 0, std::nullopt});
    f.settle();
    // The confirmed copy happened; nothing was delivered.
    QVERIFY(f.delivery->calls.isEmpty());
    // Both values were still empty, so each placeholder is replaced by nothing. Empty fields do
    // not stop a confirmation.
    QCOMPARE(f.clipboardText(), QStringLiteral("Dear , about ."));
    QCOMPARE(state.lastInsertionResult()->message, kCopied);
}

// A copy through the form ends like a plain copy, and success also closes the form and empties its
// values. It leaves the captured target and the palette alone, so an insertion can still follow.
void tst_PromptActions::copyWithPlaceholdersFillsFromTheForm() {
    Ready f;
    auto& state = *f.state;
    const auto before = state.focusedTarget();
    state.copy(withVariables());
    f.settle();
    QVERIFY(f.clipboardWrites() == 0); // nothing copied while the form is open
    // The topic is left empty on purpose, which gives "about ." with the name filled in and the
    // topic blank.
    state.variableValues = QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Ada")}, {QStringLiteral("topic"), QString()}};
    state.confirmVariableAction();
    QVERIFY(state.activeVariablePrompt()); // confirming changes nothing by itself
    f.settle();
    QCOMPARE(f.clipboardText(), QStringLiteral("Dear Ada, about ."));
    QCOMPARE(state.lastInsertionResult()->message, kCopied);
    // The method tells a copy apart from a real insertion, although both count as successful
    // results.
    QCOMPARE(state.lastInsertionResult()->method, std::optional(InsertionMethod::copiedOnly));
    QVERIFY(!state.activeVariablePrompt());
    QVERIFY(state.variableValues().isEmpty());
    QCOMPARE(state.focusedTarget(), before);
    QCOMPARE(f.dismissed, 0);
}

// Inserting raw skips the form's values and sends the template text itself, even while the form
// for the same prompt is open.
void tst_PromptActions::rawInsertKeepsBracesAndRecoveryUntilOutcome() {
    Ready f;
    auto& state = *f.state;
    state.insertionRecovery = InsertionRecovery{{plain(), QStringLiteral("old"), {}}, plain(), std::nullopt};
    state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};
    state.use(withVariables()); // a form is open, with the insert pending
    // The delay keeps the delivery running between settle(), which starts it, and advance(200),
    // which brings its outcome. Without it the state in between could not be observed.
    f.delivery->delay = std::chrono::milliseconds(200);
    // Planted again after use(), so the check further down does not depend on what opening the
    // form did to the first offer.
    state.insertionRecovery = InsertionRecovery{{plain(), QStringLiteral("old"), {}}, plain(), std::nullopt};
    state.insertRaw(withVariables());
    f.settle();
    QVERIFY(!state.shareConfirmation());         // removed when the delivery starts
    QVERIFY(state.insertionRecovery());          // stays until the outcome
    f.advance(200);
    QCOMPARE(f.delivery->calls.last().rendered.text, withVariables().text);
    // No variables are passed along either, so the receiver gets "{{name}}" as ordinary text with
    // nothing to substitute.
    QVERIFY(f.delivery->calls.last().rendered.variables.isEmpty());
    QVERIFY(!state.insertionRecovery());
    QVERIFY(!state.activeVariablePrompt()); // a successful raw insertion closes the form
    QCOMPARE(state.pendingVariableAction(), AppState::PendingVariableAction::insert);
}

void tst_PromptActions::skillDelivery_data() {
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("delivered") << true;
    QTest::newRow("failed") << false;
}

// Skills travel through the same delivery as prompts, wrapped in a prompt made for the purpose. An
// open form belongs to a prompt and has to survive both outcomes.
void tst_PromptActions::skillDelivery() {
    QFETCH(bool, succeeds);
    Ready f;
    auto& state = *f.state;
    state.use(withVariables()); // an open form is not touched by skills
    if (!succeeds) f.delivery->scripted = {failure()};
    state.use(skill());
    f.settle();
    const auto& rendered = f.delivery->calls.last().rendered;
    // The wrapper's id is the skill's own id behind "skill:", so s1 becomes "skill:s1", and its
    // category is the fixed "skills" rather than one from the library. The order is carried over.
    QCOMPARE(rendered.prompt.id, QStringLiteral("skill:s1"));
    QCOMPARE(rendered.prompt.categoryID, QStringLiteral("skills"));
    QCOMPARE(rendered.prompt.order, 3);
    QCOMPARE(rendered.text, QStringLiteral("Check {{this}} as written"));
    QVERIFY(state.activeVariablePrompt());
    if (succeeds) {
        QCOMPARE(f.recents->log, QStringList{QStringLiteral("skill:s1")});
        QVERIFY(!state.insertionRecovery());
        QCOMPARE(f.dismissed, 1);
    } else {
        QVERIFY(f.recents->log.isEmpty());
        // The offer names the skill and leaves the prompt empty, although a wrapped prompt was
        // what the delivery received. Copying from the offer relies on this to record the skill
        // and not its wrapper.
        QCOMPARE(state.insertionRecovery()->skill, std::optional(skill()));
        QVERIFY(!state.insertionRecovery()->prompt);
        QCOMPARE(f.dismissed, 0);
    }
}

// Unlike the copy of a prompt, this finishes within the call: the clipboard, the result and the
// recents are all checked without settle().
void tst_PromptActions::skillCopyKeepsTheForm() {
    Ready f;
    auto& state = *f.state;
    state.use(withVariables());
    // An offer with no content is enough, because the test looks only at whether one is present.
    state.insertionRecovery = InsertionRecovery{};
    state.copy(skill()); // at once, no task
    QCOMPARE(f.clipboardText(), skill().text);
    QCOMPARE(state.lastInsertionResult()->message, kCopied);
    QVERIFY(!state.insertionRecovery());
    QCOMPARE(f.recents->log, QStringList{QStringLiteral("skill:s1")});
    QVERIFY(state.activeVariablePrompt());
}

// The log entry is "prompt:", the id, a slash and the category's name, with "-" in place of the
// name when the category cannot be found. Skill entries have no category part.
void tst_PromptActions::recoveryCopy_data() {
    QTest::addColumn<bool>("ofSkill");
    QTest::addColumn<bool>("categoryExists");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("prompt") << false << true << QStringLiteral("prompt:p2/Mail");
    QTest::newRow("prompt whose category is gone") << false << false << QStringLiteral("prompt:p2/-");
    QTest::newRow("skill, never the wrapped prompt") << true << true << QStringLiteral("skill:s1");
}

// Copying from the offer uses the text rendered for the failed delivery. It counts as a use, so it
// is recorded in the recents, which the failure itself was not.
void tst_PromptActions::recoveryCopy() {
    QFETCH(bool, ofSkill);
    QFETCH(bool, categoryExists);
    QFETCH(QString, recorded);
    Ready f;
    auto& state = *f.state;
    if (!categoryExists) f.library->categoryList.clear();
    f.delivery->scripted = {failure()};
    if (ofSkill) {
        state.use(skill());
    } else {
        state.use(withVariables());
        state.variableValues = QMap<QString, QString>{{QStringLiteral("name"), QStringLiteral("Bo")}};
        state.confirmVariableAction();
    }
    f.settle();
    QVERIFY(state.insertionRecovery());
    // Read before copying, because the copy takes the offer away.
    const QString text = state.insertionRecovery()->renderedPrompt.text;
    state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};

    state.copyFailedInsertion();
    QCOMPARE(f.clipboardText(), text);
    QCOMPARE(state.lastInsertionResult()->message, kCopied);
    QCOMPARE(f.recents->log, QStringList{recorded});
    QVERIFY(!state.insertionRecovery());
    QVERIFY(!state.shareConfirmation());
    // In the skill row no form was ever opened, hence the negation. In the prompt rows the failed
    // delivery left it open and the copy does not close it.
    QCOMPARE(bool(state.activeVariablePrompt()), !ofSkill); // the form stays open

    // Without an offer nothing happens.
    f.pasteboard->operations.clear();
    // The recorded operations were emptied just before, so the count covers this second call alone
    // and not the successful copy above.
    state.copyFailedInsertion();
    QVERIFY(f.clipboardWrites() == 0);
}

// Starts from the bare fixture, since Ready would capture a target. Trust is withdrawn before the
// invocation, because that is when the target is looked for.
void tst_PromptActions::deliveryWithoutTarget() {
    AppStateFixture f;
    auto& state = f.make();
    f.trust->trusted = false;
    state.handlePaletteInvocation(true);
    QVERIFY(!state.focusedTarget());
    state.use(plain());
    f.settle();
    // The delivery is called even without a target and is the one to report the failure. The state
    // does not stop earlier, so the result and the recovery offer come about as for other
    // failures.
    QVERIFY(!f.delivery->calls.last().target);
    QCOMPARE(state.lastInsertionResult()->failureReason, std::optional(InsertionFailureReason::noFocusedTarget));
    QVERIFY(state.insertionRecovery());
    QCOMPARE(f.dismissed, 0);
    QVERIFY(state.palettePresented());
}

// A captured target can outlive its application. The state must notice this when delivering, drop
// the target, look again, and recover on a later attempt without a new palette invocation.
void tst_PromptActions::targetWhoseApplicationQuit() {
    Ready f;
    auto& state = *f.state;
    QVERIFY(state.focusedTarget());
    // Ends the application after the capture. As Ready has already reset the live focus, the
    // renewed search comes up empty.
    f.editor->terminated = true;
    state.use(plain());
    f.settle();
    // The dead target is not handed on; nothing else is found, so the delivery says so.
    QVERIFY(!f.delivery->calls.last().target);
    QVERIFY(!state.focusedTarget());
    QCOMPARE(state.lastInsertionResult()->failureReason, std::optional(InsertionFailureReason::noFocusedTarget));
    QVERIFY(state.insertionRecovery());

    // A new field in another application is found on the next try.
    auto notes = std::make_shared<FakeRunningApplication>(6000, QStringLiteral("org.example.Notes"), std::nullopt);
    f.focus->liveFocus = f.focus->makeTarget(notes);
    state.use(plain());
    f.settle();
    // The newly found field replaces the dropped one and is passed to this delivery.
    QCOMPARE(f.delivery->calls.last().target, f.focus->liveFocus);
    QVERIFY(state.lastInsertionResult()->succeeded);
}

// The two failures differ in how far the share got. Without a link the clipboard is not touched
// and the library's error follows a fixed prefix; with a refused clipboard the link exists but
// could not be handed over.
void tst_PromptActions::share_data() {
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("clipboardRefuses");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<bool>("banner");
    const QString link = QStringLiteral("https://share.example.com/public?promptId=u_p_1");
    QTest::newRow("copied") << QString() << false << true << QStringLiteral("Share link copied to clipboard.") << link << true;
    QTest::newRow("link not made") << QStringLiteral("The server returned HTTP 500.") << false << false
                                   << QStringLiteral("Couldn't create share link: The server returned HTTP 500.")
                                   << QStringLiteral("previous") << false;
    // The clipboard was cleared for the link; what it held comes back.
    QTest::newRow("clipboard refused") << QString() << true << false
                                       << QStringLiteral("Share link created, but Kestavine couldn't copy it.")
                                       << QStringLiteral("previous") << false;
}

void tst_PromptActions::share() {
    QFETCH(QString, error);
    QFETCH(bool, clipboardRefuses);
    QFETCH(bool, succeeded);
    QFETCH(QString, message);
    QFETCH(QString, clipboardAfter);
    QFETCH(bool, banner);

    Ready f;
    auto& state = *f.state;
    f.setClipboardText(QStringLiteral("previous"));
    f.pasteboard->acceptsText = !clipboardRefuses;
    if (!error.isEmpty()) f.library->shareError = error;
    state.insertionRecovery = InsertionRecovery{};
    state.lastInsertionResult = failure();

    auto task = state.share(plain());
    // The old recovery offer goes at once, before the library has answered.
    QVERIFY(!state.insertionRecovery());
    f.settle();
    QCOMPARE(state.lastInsertionResult()->succeeded, succeeded);
    QCOMPARE(state.lastInsertionResult()->message, message);
    // Both failures carry the same reason, so only the message tells them apart.
    QCOMPARE(state.lastInsertionResult()->failureReason,
             succeeded ? std::nullopt : std::optional(InsertionFailureReason::unknown));
    QCOMPARE(f.clipboardText(), clipboardAfter);
    QCOMPARE(bool(state.shareConfirmation()), banner);
    if (banner) {
        QCOMPARE(state.shareConfirmation()->title, QStringLiteral("Plain"));
        QCOMPARE(state.shareConfirmation()->url, f.library->shareURL);
        // No virtual time passes in settle(), so the banner's time can be compared exactly with
        // the clock.
        QCOMPARE(state.shareConfirmation()->createdAt, f.time->now());
    }
    // A share records nothing.
    QVERIFY(f.recents->log.isEmpty());
}

// A banner stays in place while the next share is under way and changes only with the outcome.
// With a delay of 300 ms the old id is still there at 100 and a new one at 300.
void tst_PromptActions::shareKeepsOldBannerDuringNetworkWork() {
    Ready f;
    auto& state = *f.state;
    auto first = state.share(skill());
    f.settle();
    const auto old = state.shareConfirmation();
    QVERIFY(old);
    f.library->shareDelay = std::chrono::milliseconds(300);
    auto second = state.share(mail());
    f.advance(100);
    QCOMPARE(state.shareConfirmation()->id, old->id);
    f.advance(200);
    QVERIFY(state.shareConfirmation()->id != old->id);
    QCOMPARE(state.shareConfirmation()->title, QStringLiteral("Mail"));
    QCOMPARE(f.library->shares, (QStringList{QStringLiteral("skill:s1"), QStringLiteral("category:c1")}));

    // A failing share removes the banner afterwards.
    f.library->shareError = QStringLiteral("offline");
    // The delay of 300 ms is still set, so the second banner can be seen during this attempt
    // before the failure removes it.
    auto third = state.share(plain());
    QVERIFY(state.shareConfirmation());
    f.advance(300);
    QVERIFY(!state.shareConfirmation());
}

// No argument means dismiss whatever is shown. With an argument, only the banner it names may go.
void tst_PromptActions::dismissShareConfirmation_data() {
    QTest::addColumn<int>("argument"); // 0 none, 1 the shown one, 2 another
    QTest::addColumn<bool>("remains");
    QTest::newRow("no confirmation") << 0 << false;
    QTest::newRow("the shown banner") << 1 << false;
    QTest::newRow("an older banner") << 2 << true;
}

void tst_PromptActions::dismissShareConfirmation() {
    QFETCH(int, argument);
    QFETCH(bool, remains);
    Ready f;
    auto& state = *f.state;
    const ShareConfirmation shown{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};
    state.shareConfirmation = shown;
    std::optional<ShareConfirmation> arg;
    if (argument == 1) arg = shown;
    // Title, address and time equal those of the shown banner, so only the id differs. Comparing
    // by anything else would let a late dismissal of a replaced banner remove its successor.
    if (argument == 2) arg = ShareConfirmation{QUuid::createUuid(), QStringLiteral("t"), QUrl(), {}};
    state.dismissShareConfirmation(arg);
    QCOMPARE(bool(state.shareConfirmation()), remains);
}

// Signing out does not call back a delivery that has begun. It closes the form at once, and the
// later failure must not bring the form or a recovery offer back.
void tst_PromptActions::signOutDuringDelivery() {
    Ready f;
    auto& state = *f.state;
    f.delivery->delay = std::chrono::milliseconds(360);
    f.delivery->scripted = {failure()};
    state.use(withVariables());
    state.confirmVariableAction();
    // Starts the delivery before the sign-out, so that the 360 ms are running when the account
    // goes away.
    f.settle();
    state.signOut();
    QVERIFY(!state.activeVariablePrompt());
    f.advance(360);
    // The outcome is told, but no offer to copy the signed-out account's prompt is left.
    QCOMPARE(state.lastInsertionResult()->message, failure().message);
    QVERIFY(!state.insertionRecovery());
    QVERIFY(!state.activeVariablePrompt());
}

// The library is given no error here: the link would have been made, but the account left at 100
// ms of 300. The outcome has to be refused as not signed in, with the clipboard left as it was and
// no banner.
void tst_PromptActions::signOutDuringShare() {
    Ready f;
    auto& state = *f.state;
    f.setClipboardText(QStringLiteral("previous"));
    f.library->shareDelay = std::chrono::milliseconds(300);
    auto task = state.share(plain());
    f.advance(100);
    state.signOut();
    f.advance(200);
    QCOMPARE(state.lastInsertionResult()->message, QStringLiteral("Couldn't create share link: You're not signed in."));
    QVERIFY(!state.lastInsertionResult()->succeeded);
    QVERIFY(!state.shareConfirmation());
    QCOMPARE(f.clipboardText(), QStringLiteral("previous"));
}

// Runs on a QCoreApplication, so nothing here may need a window system. The moc file is included
// below because a class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(tst_PromptActions)
#include "tst_PromptActions.moc"
