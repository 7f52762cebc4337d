/*
 * Fills the fields of a prompt draft, calls its commands, and compares the fields with what
 * reached the library, the optimizer and the hub's selection. Saving, creating a category and
 * optimizing share one path: the call sets a busy flag and queues a task, settle() lets the
 * request start, and advance() brings the answer. Errors and delays therefore have to be set
 * before the request runs. The draft is owned apart from the state, so some tests destroy it in
 * the middle of a request and check what still happens.
 */
#include "support/AppStateFixture.h"

#include "UI/Editors/CategoryColor.h"
#include "UI/Editors/PromptDraft.h"
#include "UI/Editors/StorableText.h"

#include <QTest>

// The insertVariable rows hold optional ranges as column values, and Qt has to know the type to
// store it in test data.
Q_DECLARE_METATYPE(std::optional<TextRange>)

// The rules of a prompt being written, shared by both prompt editors, over a fake library and
// optimizer in virtual time.
class tst_PromptDraft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void variableNames_data();
    void variableNames();
    void insertVariable_data();
    void insertVariable();
    void insertVariableByCommand();
    void hexColours_data();
    void hexColours();
    void paletteOrder();
    void saveGuard_data();
    void saveGuard();
    void saveWritesTheHubInOrderThenReports();
    void failedSaveKeepsTheDraftAndRetriesUnderTheSameID();
    void secondSaveWhileOneRunsDoesNothing();
    void saveRefusesACategoryThatLeftTheLibrary();
    void textTheLibraryCannotStoreIsRefused_data();
    void textTheLibraryCannotStoreIsRefused();
    void saveFinishingAfterTheDraftIsGoneTouchesOnlyTheHub();
    void categoryDefault_data();
    void categoryDefault();
    void categoryListChangesFillOnlyAnEmptyChoice();
    void createCategory();
    void createCategoryFailsAndKeepsTheForm();
    void createCategoryIsBusyUntilItEnds();
    void optimization_data();
    void optimization();
    void undoGoesBackOneOptimization();
    void optimizationAfterTheDraftIsGone();
    void signingOutKeepsTheDraft();
};

namespace {
PromptCategory category(const QString& id, const QString& name) { return PromptCategory{id, name, std::nullopt, 0, std::nullopt}; }

struct Editing : AppStateFixture {
    // Held by pointer so that a test can destroy the draft early. As a member of the derived
    // struct it also goes before the fixture's state, on which it is built.
    std::unique_ptr<PromptDraft> draft;
    Editing() {
        make();
        signIn();
        library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")),
                                 category(QStringLiteral("c2"), QStringLiteral("Code"))};
        // Construction alone leaves the category empty. Tests about the initial choice call
        // takeInitialCategory() themselves, and the others choose one through write().
        draft = std::make_unique<PromptDraft>(*state);
    }
    // The default c1 is in the library, so a title and a text that are not blank are enough to
    // make the draft savable.
    void write(const QString& title, const QString& text, const QString& categoryID = QStringLiteral("c1")) {
        draft->title = title;
        draft->text = text;
        draft->selectedCategoryID = categoryID;
    }
};
} // namespace

// White space at the ends is dropped and each run inside becomes one underscore, whatever its
// length or mix: " first  name " gives "first_name", with one underscore for two spaces.
void tst_PromptDraft::variableNames_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("normalized");
    QTest::newRow("spaces inside and around") << " first  name " << "first_name";
    QTest::newRow("tabs and line breaks are one run") << "a\t \nb\r\nc" << "a_b_c";
    // The no-break space and the line separator are trimmed at the ends, and the two different
    // wide spaces in the middle count as one run.
    QTest::newRow("unicode spaces") << QStringLiteral("\u00a0x\u3000\u2003y\u2028") << "x_y";
    QTest::newRow("other characters stay") << QStringLiteral("Größe-1.ö") << QStringLiteral("Größe-1.ö");
    QTest::newRow("only white space") << " \t\n " << "";
    // Normalizing leaves braces alone. Refusing them is the task of the insertion, which can then
    // show a message about them.
    QTest::newRow("braces are not removed") << "a {b}" << "a_{b}";
}

void tst_PromptDraft::variableNames() {
    QFETCH(QString, typed);
    QFETCH(QString, normalized);
    QCOMPARE(PromptDraft::normalizedVariableName(typed), normalized);
}

// A valid selection is replaced by the placeholder, and a missing or outdated one means appending.
// The caret then stands behind the closing braces, at the insertion point plus the length of the
// name plus four.
void tst_PromptDraft::insertVariable_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<TextRange>>("selection");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<std::optional<TextRange>>("expectedSelection");
    QTest::addColumn<QString>("expectedField");
    QTest::addColumn<QString>("status");
    // A caret is a range of length zero, which is why the length may be left out.
    const auto at = [](qint64 location, qint64 length = 0) { return std::optional<TextRange>(TextRange{location, length}); };
    // The text has 3 units and "{{first_name}}" has 14, which puts the caret at 17.
    QTest::newRow("no selection: appended") << "Hi " << std::optional<TextRange>() << " first name" << "Hi {{first_name}}" << at(17) << "" << "";
    QTest::newRow("at the caret") << "Hi there" << at(3) << "who" << "Hi {{who}}there" << at(10) << "" << "";
    QTest::newRow("over a selected stretch") << "Hi there" << at(3, 5) << "who" << "Hi {{who}}" << at(10) << "" << "";
    // The selection starts at 3 in a text of length 2, as can happen when the text got shorter
    // after the range was stored. The placeholder goes to the end instead, and 2 + 5 gives 7.
    QTest::newRow("a selection past a shortened text: appended") << "Hi" << at(3, 2) << "x" << "Hi{{x}}" << at(7) << "" << "";
    // Location plus length equals the length of the text, which is the last valid case. Treating
    // it as out of range would append and give "Hi{{x}}".
    QTest::newRow("a range ending at the end is valid") << "Hi" << at(0, 2) << "x" << "{{x}}" << at(5) << "" << "";
    // The emoji takes two UTF-16 units, so a caret at 2 lies right behind it. Counted in
    // characters, the placeholder would land one place further on.
    QTest::newRow("after an emoji, in UTF-16 units") << QStringLiteral("\U0001F600 ok") << at(2) << "n"
                                                      << QStringLiteral("\U0001F600{{n}} ok") << at(7) << "" << "";
    QTest::newRow("a name already there: inserted again") << "{{a}}" << at(5) << "a" << "{{a}}{{a}}" << at(10) << "" << "";
    // A refused name stays in its field so that it can be corrected, and the text is left as it
    // was.
    QTest::newRow("a brace is refused") << "Hi" << at(2) << "a}b" << "Hi" << at(2) << "a}b" << PromptDraft::braceInVariableMessage;
    QTest::newRow("an opening brace too") << "Hi" << at(2) << "{x" << "Hi" << at(2) << "{x" << PromptDraft::braceInVariableMessage;
    // Blank input is not an error: no message appears, and the typed spaces stay in the field.
    QTest::newRow("white space only: nothing") << "Hi" << at(2) << "  " << "Hi" << at(2) << "  " << "";
}

void tst_PromptDraft::insertVariable() {
    QFETCH(QString, text);
    QFETCH(std::optional<TextRange>, selection);
    QFETCH(QString, typed);
    QFETCH(QString, expectedText);
    QFETCH(std::optional<TextRange>, expectedSelection);
    QFETCH(QString, expectedField);
    QFETCH(QString, status);
    Editing e;
    e.draft->text = text;
    e.draft->promptSelectionRange = selection;
    e.draft->variableName = typed;
    // A name with a brace still counts as insertable. The button stays on, and pressing it is what
    // brings up the message.
    QCOMPARE(e.draft->canInsertVariable(), !typed.trimmed().isEmpty());
    e.draft->insertVariable();
    QCOMPARE(e.draft->text(), expectedText);
    // Compared only where something was inserted, so the refused rows say nothing about the
    // selection.
    if (expectedText != text) QCOMPARE(e.draft->promptSelectionRange(), expectedSelection);
    QCOMPARE(e.draft->variableName(), expectedField);
    QCOMPARE(e.draft->statusMessage() ? e.draft->statusMessage()->text : QString(), status);
    // This way of inserting edits the text itself. Leaving a request for the view as well would
    // put the placeholder in twice.
    QVERIFY(!e.draft->pendingInsertion());
}

// The command does not edit the text but publishes a request that carries the finished
// placeholder. The name goes through the same normalizing and the same brace check as in
// insertVariable().
void tst_PromptDraft::insertVariableByCommand() {
    Editing e;
    e.draft->text = QStringLiteral("Hi");
    e.draft->variableName = QStringLiteral(" first\tname ");
    e.draft->insertVariableByCommand();
    QVERIFY(e.draft->pendingInsertion());
    QCOMPARE(e.draft->pendingInsertion()->text, QStringLiteral("{{first_name}}"));
    QCOMPARE(e.draft->text(), QStringLiteral("Hi")); // the body view inserts it
    QCOMPARE(e.draft->variableName(), QString());
    // The second request has identical text, so only a fresh id shows that it is a new one and has
    // to be carried out again.
    const QUuid first = e.draft->pendingInsertion()->id;
    e.draft->variableName = QStringLiteral("first name");
    e.draft->insertVariableByCommand();
    QVERIFY(e.draft->pendingInsertion()->id != first);
    e.draft->variableName = QStringLiteral("x}");
    e.draft->insertVariableByCommand();
    QCOMPARE(e.draft->statusMessage()->text, PromptDraft::braceInVariableMessage);
    // A refused name leaves the earlier request as it was; only the message changes.
    QCOMPARE(e.draft->pendingInsertion()->text, QStringLiteral("{{first_name}}"));
}

// Hashes are removed at both ends, leading white space and 0x are skipped, and hex digits are read
// until something else comes. The low 24 bits give red, green and blue, and input without digits
// reads as 0, which is black.
void tst_PromptDraft::hexColours_data() {
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QColor>("colour");
    const QColor purple(139, 92, 246);
    QTest::newRow("with the hash") << "#8b5cf6" << purple;
    QTest::newRow("without it") << "8b5cf6" << purple;
    QTest::newRow("upper case") << "#8B5CF6" << purple;
    QTest::newRow("hashes at both ends") << "##8b5cf6#" << purple;
    QTest::newRow("empty") << "" << QColor(0, 0, 0);
    QTest::newRow("a lone hash") << "#" << QColor(0, 0, 0);
    QTest::newRow("a word") << "purple" << QColor(0, 0, 0);
    // There is no short form with doubled digits: fff is the number 0x000fff, so red is 0, green
    // 15 and blue 255.
    QTest::newRow("three digits are a number") << "#fff" << QColor(0, 15, 255);
    // The top two digits, 11, fall away and do not become an alpha value.
    QTest::newRow("eight digits keep the low six") << "#11223344" << QColor(0x22, 0x33, 0x44);
    QTest::newRow("trailing letters stop the digits") << "12xyz" << QColor(0, 0, 18);
    QTest::newRow("a hash inside stops them") << "#12#34" << QColor(0, 0, 0x12);
    QTest::newRow("leading white space and 0x") << "  0x00ff00" << QColor(0, 255, 0);
    // The 19 digits need more than 64 bits, so the number is held at its maximum, whose low 24
    // bits are all ones. Simply dropping the upper digits would give ef0123 instead.
    QTest::newRow("more than 64 bits: white") << "#123456789abcdef0123" << QColor(255, 255, 255);
}

void tst_PromptDraft::hexColours() {
    QFETCH(QString, hex);
    QFETCH(QColor, colour);
    const QColor read = colorFromHex(hex);
    QCOMPARE(read.rgb(), colour.rgb());
    // The colour is opaque for every row, including the one with eight digits.
    QCOMPARE(read.alpha(), 255);
}

// The order matters beyond display, since a new draft starts with the first entry's value as its
// colour.
void tst_PromptDraft::paletteOrder() {
    QStringList names, values;
    for (const CategoryColor& c : CategoryColor::all()) {
        names.append(c.name);
        values.append(c.value);
    }
    QCOMPARE(names, (QStringList{"Purple", "Blue", "Green", "Pink", "Orange", "Red"}));
    QCOMPARE(values, (QStringList{"#8b5cf6", "#3b82f6", "#10b981", "#ec4899", "#f97316", "#ef4444"}));
    Editing e;
    QCOMPARE(e.draft->selectedCategoryColor(), QStringLiteral("#8b5cf6"));
}

// Title and text count as blank when nothing but white space is in them, ideographic spaces
// included. The category has to match an id in the library exactly, so " c1" does not pass for c1.
void tst_PromptDraft::saveGuard_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("categoryID");
    QTest::addColumn<bool>("saving");
    QTest::addColumn<bool>("canSave");
    QTest::newRow("all there") << "T" << "Body" << "c1" << false << true;
    QTest::newRow("blank title") << " \n\t" << "Body" << "c1" << false << false;
    QTest::newRow("blank body") << "T" << QStringLiteral("\u3000\n ") << "c1" << false << false;
    QTest::newRow("no category") << "T" << "Body" << "" << false << false;
    QTest::newRow("a category not in the library") << "T" << "Body" << "gone" << false << false;
    QTest::newRow("a category id is not trimmed") << "T" << "Body" << " c1" << false << false;
    QTest::newRow("while a save runs") << "T" << "Body" << "c1" << true << false;
}

void tst_PromptDraft::saveGuard() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, categoryID);
    QFETCH(bool, saving);
    QFETCH(bool, canSave);
    Editing e;
    e.write(title, text, categoryID);
    // Set by hand to imitate a running save without starting one.
    e.draft->isSaving = saving;
    QCOMPARE(e.draft->canSave(), canSave);
    // Called in every row, also where saving is not allowed, because savePrompt() has to check the
    // rules itself and not rely on a disabled button. An empty callback is accepted.
    e.draft->savePrompt({});
    e.settle();
    QCOMPARE(e.library->creates.size(), canSave ? 1 : 0);
}

// The hub shows the new prompt in a fixed order: the search text is cleared, then the category is
// chosen, then the prompt. The draft is idle again before the callback runs, so the callback does
// not meet a busy editor.
void tst_PromptDraft::saveWritesTheHubInOrderThenReports() {
    Editing e;
    // A search text is set first, so that clearing it can be seen.
    e.state->query = QStringLiteral("search");
    e.write(QStringLiteral("  Follow-up  "), QStringLiteral("\n\nDear {{name}},\n\nThanks.\n \n"), QStringLiteral("c2"));
    // Declared ahead of the subscriptions, which write into it by reference, and so destroyed
    // after them.
    QStringList order;
    std::vector<Subscription> subs;
    subs.push_back(e.state->query.subscribe([&](const QString&) { order.append(QStringLiteral("query")); }));
    subs.push_back(e.state->selectedCategoryID.subscribe([&](const auto&) { order.append(QStringLiteral("category")); }));
    subs.push_back(e.state->selectedPromptID.subscribe([&](const auto&) { order.append(QStringLiteral("prompt")); }));
    subs.push_back(e.draft->isSaving.subscribe([&](const bool& saving) { order.append(saving ? QStringLiteral("busy") : QStringLiteral("idle")); }));
    // Drops whatever was noted while subscribing, so that the sequence begins with the save.
    order.clear();
    int saved = 0;
    e.library->createDelay = std::chrono::milliseconds(500);
    e.draft->savePrompt([&] {
        order.append(QStringLiteral("onSaved"));
        ++saved;
    });
    QVERIFY(e.draft->isSaving()); // at once, before the task starts
    e.settle();
    // Blank lines around the text are removed, but the empty line between greeting and thanks
    // stays. The title is trimmed in the same way.
    QCOMPARE(e.library->creates, QStringList{QStringLiteral("prompt:Follow-up:Dear {{name}},\n\nThanks.:c2")});
    e.advance(500);
    QCOMPARE(order, (QStringList{"busy", "query", "category", "prompt", "idle", "onSaved"}));
    QCOMPARE(saved, 1);
    QCOMPARE(e.state->query(), QString());
    QCOMPARE(e.state->selectedCategoryID(), std::optional<QString>(QStringLiteral("c2")));
    QCOMPARE(e.state->selectedPromptID(), std::optional<QString>(e.library->createdIDs.front()));
    QCOMPARE(e.library->createdIDs.front().size(), 20);
    // The fields keep what was typed; the trimmed values were saved.
    QCOMPARE(e.draft->title(), QStringLiteral("  Follow-up  "));
}

// A request can fail on the way back, after the prompt was stored. Repeating it under the same id
// lets the second attempt mean the same prompt, where a new id could leave two.
void tst_PromptDraft::failedSaveKeepsTheDraftAndRetriesUnderTheSameID() {
    Editing e;
    e.write(QStringLiteral("T"), QStringLiteral("Body"));
    // The error is set before the save and reset before the retry. The fake notes an id for the
    // failed attempt as well, which is why two ids can be compared below.
    e.library->createError = QStringLiteral("The request timed out.");
    int saved = 0;
    e.draft->savePrompt([&] { ++saved; });
    e.settle();
    QCOMPARE(saved, 0);
    QVERIFY(!e.draft->isSaving());
    QCOMPARE(e.draft->statusMessage(), std::optional<EditorStatusMessage>(EditorStatusMessage{QStringLiteral("The request timed out."), true}));
    QCOMPARE(e.draft->title(), QStringLiteral("T"));
    QCOMPARE(e.draft->text(), QStringLiteral("Body"));
    QCOMPARE(e.draft->selectedCategoryID(), QStringLiteral("c1"));
    // The hub's selection moves only on success, so a failed save does not point at a prompt that
    // may not exist.
    QVERIFY(!e.state->selectedPromptID());

    // The same content again: the id of the attempt whose answer may have been lost.
    e.library->createError.reset();
    e.draft->savePrompt([&] { ++saved; });
    QVERIFY(!e.draft->statusMessage()); // a new save clears the line
    e.settle();
    QCOMPARE(saved, 1);
    QCOMPARE(e.library->createdIDs.size(), 2);
    QCOMPARE(e.library->createdIDs[1], e.library->createdIDs[0]);

    // Changed content after a failure is another prompt: a new id.
    Editing f;
    f.write(QStringLiteral("T"), QStringLiteral("Body"));
    f.library->createError = QStringLiteral("offline");
    f.draft->savePrompt({});
    f.settle();
    f.library->createError.reset();
    // One edit is enough to give up the remembered id. Keeping it could let the edited text run
    // into the earlier attempt stored under that id.
    f.draft->text = QStringLiteral("Body, edited");
    f.draft->savePrompt({});
    f.settle();
    QCOMPARE(f.library->createdIDs.size(), 2);
    QVERIFY(f.library->createdIDs[1] != f.library->createdIDs[0]);
}

// The guard has to work in two phases: before the queued task has started, and while its request
// is running. The callbacks of refused calls are dropped, not queued, so exactly one is called.
void tst_PromptDraft::secondSaveWhileOneRunsDoesNothing() {
    Editing e;
    e.write(QStringLiteral("T"), QStringLiteral("Body"));
    e.library->createDelay = std::chrono::milliseconds(1000);
    int saved = 0;
    e.draft->savePrompt([&] { ++saved; });
    e.draft->savePrompt([&] { ++saved; }); // the same turn: before the first task started
    e.settle();
    e.draft->savePrompt([&] { ++saved; });
    e.advance(1000);
    QCOMPARE(e.library->creates.size(), 1);
    QCOMPARE(saved, 1);
}

// Whether the draft can be saved depends on the library's present list and not on the list at the
// time of choosing. Switching to a category that is still there makes saving possible again.
void tst_PromptDraft::saveRefusesACategoryThatLeftTheLibrary() {
    Editing e;
    e.write(QStringLiteral("T"), QStringLiteral("Body"), QStringLiteral("c2"));
    QVERIFY(e.draft->canSave());
    // A refresh removed the chosen category: the choice stays, but nothing is saved into it.
    e.library->categoryList.removeLast();
    // Changing the list by itself tells nobody; the announcement is what stands in for a finished
    // refresh.
    e.library->announce();
    e.settle();
    QCOMPARE(e.draft->selectedCategoryID(), QStringLiteral("c2"));
    QVERIFY(!e.draft->canSave());
    e.draft->savePrompt({});
    e.settle();
    QVERIFY(e.library->creates.isEmpty());
    e.draft->selectedCategoryID = QStringLiteral("c1");
    QVERIFY(e.draft->canSave());
}

// A QString can hold half of a surrogate pair, which has no valid UTF-8 form. Such text is refused
// before anything is sent, while a full pair and NUL go through.
void tst_PromptDraft::textTheLibraryCannotStoreIsRefused_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    // The first half of a pair, followed in the body by "b" and not by a second half.
    const QString lone = QString(QChar(0xD83D));
    QTest::newRow("a lone surrogate in the body") << "T" << "a" + lone + "b" << false;
    QTest::newRow("a lone low surrogate in the title") << QString(QChar(0xDE00)) + "T" << "Body" << false;
    QTest::newRow("a pair is a character") << "T" << QStringLiteral("\U0001F600") << true;
    QTest::newRow("NUL is stored as it is") << "T" << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << true;
}

void tst_PromptDraft::textTheLibraryCannotStoreIsRefused() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    Editing e;
    e.write(title, text);
    QVERIFY(e.draft->canSave()); // Save stays on, so the press can say why
    e.draft->savePrompt({});
    e.settle();
    QCOMPARE(e.library->creates.size(), sent ? 1 : 0);
    QVERIFY(!e.draft->isSaving());
    QCOMPARE(e.draft->text(), text);
    if (!sent) QCOMPARE(e.draft->statusMessage(), std::optional<EditorStatusMessage>(EditorStatusMessage{StorableText::unstorableMessage, true}));
    // The same for a category's name.
    e.draft->newCategoryName = QStringLiteral("Name") + QChar(0xDC00);
    e.draft->createCategory();
    e.settle();
    QCOMPARE(e.library->creates.size(), sent ? 1 : 0);
    QVERIFY(!e.draft->isSavingCategory());
}

// The running save must not depend on the draft once it has started. The library gets the prompt
// and the hub selects it, but the callback belongs to an editor that no longer exists and is not
// called.
void tst_PromptDraft::saveFinishingAfterTheDraftIsGoneTouchesOnlyTheHub() {
    Editing e;
    e.state->query = QStringLiteral("q");
    e.write(QStringLiteral("T"), QStringLiteral("Body"));
    e.library->createDelay = std::chrono::milliseconds(300);
    bool called = false;
    e.draft->savePrompt([&] { called = true; });
    // Lets the request start first; the draft is destroyed while the 300 ms are running.
    e.settle();
    e.draft.reset(); // Back while the save runs: the editor is gone
    e.advance(300);
    QVERIFY(!called);
    QCOMPARE(e.library->promptList.size(), 1);
    QCOMPARE(e.state->selectedPromptID(), std::optional<QString>(e.library->promptList.front().id));
    QCOMPARE(e.state->query(), QString());
}

// The hub's filter is taken over without a look at the library, so even "old" stays. With no
// filter the first category is taken. An empty string counts as a filter and is copied, and only
// the second step replaces it.
void tst_PromptDraft::categoryDefault_data() {
    QTest::addColumn<std::optional<QString>>("hubChoice");
    QTest::addColumn<bool>("emptyLibrary");
    QTest::addColumn<QString>("atConstruction");
    QTest::addColumn<QString>("afterAppearing");
    QTest::newRow("the hub's filter") << std::optional<QString>(QStringLiteral("c2")) << false << "c2" << "c2";
    QTest::newRow("the hub's filter, gone from the library") << std::optional<QString>(QStringLiteral("old")) << false << "old" << "old";
    QTest::newRow("no filter: the first category") << std::optional<QString>() << false << "c1" << "c1";
    QTest::newRow("an empty filter: filled when shown") << std::optional<QString>(QString()) << false << "" << "c1";
    QTest::newRow("no categories") << std::optional<QString>() << true << "" << "";
}

void tst_PromptDraft::categoryDefault() {
    QFETCH(std::optional<QString>, hubChoice);
    QFETCH(bool, emptyLibrary);
    QFETCH(QString, atConstruction);
    QFETCH(QString, afterAppearing);
    Editing e;
    if (emptyLibrary) e.library->categoryList.clear();
    e.state->selectedCategoryID = hubChoice;
    // A draft of its own, built after the hub's filter and the library are set up, because the one
    // in Editing was made before them.
    PromptDraft draft(*e.state);
    draft.takeInitialCategory();
    QCOMPARE(draft.selectedCategoryID(), atConstruction);
    // The second step acts only on an empty choice, so the rows that already have a category are
    // the same before and after.
    draft.fillEmptyCategory();
    QCOMPARE(draft.selectedCategoryID(), afterAppearing);
}

// Following the list closes the gap when the editor appears before the library has loaded. It
// fills an empty choice once and then leaves it alone, even when c9 later disappears from the
// list.
void tst_PromptDraft::categoryListChangesFillOnlyAnEmptyChoice() {
    Editing e;
    e.library->categoryList.clear();
    e.draft->takeInitialCategory();
    e.draft->fillEmptyCategory();
    // From here on an announced change of the list reaches the draft; the two calls before it look
    // at the list just once.
    e.draft->followCategoryList();
    QCOMPARE(e.draft->selectedCategoryID(), QString());
    // The library arrives after the editor is shown.
    e.library->categoryList = {category(QStringLiteral("c9"), QStringLiteral("Late"))};
    e.library->announce();
    e.settle();
    QCOMPARE(e.draft->selectedCategoryID(), QStringLiteral("c9"));
    // A chosen category is never replaced, also not when it leaves the list.
    e.library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail"))};
    e.library->announce();
    e.settle();
    QCOMPARE(e.draft->selectedCategoryID(), QStringLiteral("c9"));
}

// Name and colour are fixed at the call, as the request still carries #10b981 after another swatch
// was picked. On success the new category is selected in both the draft and the hub, and the form
// is emptied and closed.
void tst_PromptDraft::createCategory() {
    Editing e;
    e.draft->isCreatingCategory = true;
    e.draft->newCategoryName = QStringLiteral("  Sales  ");
    e.draft->selectedCategoryColor = QStringLiteral("#10b981");
    e.library->createDelay = std::chrono::milliseconds(200);
    e.draft->createCategory();
    e.settle();
    // Another swatch while it runs colours the next category, not this one.
    e.draft->selectedCategoryColor = QStringLiteral("#ef4444");
    e.advance(200);
    QCOMPARE(e.library->creates, QStringList{QStringLiteral("category:Sales:#10b981")});
    const QString id = e.library->createdIDs.front();
    QCOMPARE(e.state->selectedCategoryID(), std::optional<QString>(id));
    QCOMPARE(e.draft->selectedCategoryID(), id);
    QCOMPARE(e.draft->newCategoryName(), QString());
    QVERIFY(!e.draft->isCreatingCategory());
    // The message uses the trimmed name, without the spaces typed around it.
    QCOMPARE(e.draft->statusMessage(), std::optional<EditorStatusMessage>(EditorStatusMessage{QStringLiteral("Created category \"Sales\"."), false}));
    QCOMPARE(e.draft->selectedCategoryColor(), QStringLiteral("#ef4444"));
}

// On failure the form stays open with the name in it, and no category is selected. A retry with
// the same content reuses the id, by the same rule as for prompts.
void tst_PromptDraft::createCategoryFailsAndKeepsTheForm() {
    Editing e;
    e.draft->isCreatingCategory = true;
    e.draft->newCategoryName = QStringLiteral("Sales");
    e.library->createError = QStringLiteral("Sign in before creating or sharing prompts, skills, or categories.");
    e.draft->createCategory();
    e.settle();
    QVERIFY(e.draft->isCreatingCategory());
    QCOMPARE(e.draft->newCategoryName(), QStringLiteral("Sales"));
    QCOMPARE(e.draft->statusMessage()->text, *e.library->createError);
    QVERIFY(e.draft->statusMessage()->isError);
    QCOMPARE(e.draft->selectedCategoryID(), QString());
    e.library->createError.reset();
    e.draft->createCategory();
    e.settle();
    QCOMPARE(e.library->createdIDs.size(), 2);
    QCOMPARE(e.library->createdIDs[0], e.library->createdIDs[1]);
}

// The second call comes before the task has started and the third while the request is running,
// and both must be ignored. The library ends with its two categories plus one new one.
void tst_PromptDraft::createCategoryIsBusyUntilItEnds() {
    Editing e;
    e.draft->newCategoryName = QStringLiteral("Sales");
    e.library->createDelay = std::chrono::milliseconds(400);
    e.draft->createCategory();
    QVERIFY(e.draft->isSavingCategory());
    QVERIFY(!e.draft->canCreateCategory());
    e.draft->createCategory();
    e.settle();
    e.draft->createCategory();
    e.advance(400);
    QCOMPARE(e.library->creates.size(), 1);
    QVERIFY(!e.draft->isSavingCategory());
    QCOMPARE(e.library->categoryList.size(), 3);
}

// An answer is applied only if the text on arrival equals the text that was sent. An undo is
// offered for applied answers and not for refused or failed ones.
void tst_PromptDraft::optimization_data() {
    QTest::addColumn<QString>("answer");      // empty: the fake's error
    QTest::addColumn<QString>("editDuring");  // typed while the request runs; "=" puts it back
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<bool>("undoOffered");
    const QString body = QStringLiteral("write a poem about {{topic}}");
    QTest::newRow("answer applied") << "A poem about {{topic}}." << "" << "A poem about {{topic}}." << PromptDraft::optimizedMessage
                                    << false << true;
    QTest::newRow("edited meanwhile: the edit wins") << "A poem." << " now" << body + " now" << PromptDraft::editedWhileOptimizingMessage
                                                     << true << false;
    // The comparison looks at the text and not at whether anything was typed, so an edit that was
    // taken back does not block the answer.
    QTest::newRow("edited and put back: applied") << "A poem." << "=" << "A poem." << PromptDraft::optimizedMessage << false << true;
    QTest::newRow("an error keeps the text") << "" << "" << body << "AI optimization did not return prompt text." << true << false;
    // Guards against a length limit on the way: all 300000 characters have to arrive.
    QTest::newRow("a huge answer is applied whole") << QString(300000, u'x') << "" << QString(300000, u'x')
                                                    << PromptDraft::optimizedMessage << false << true;
}

void tst_PromptDraft::optimization() {
    QFETCH(QString, answer);
    QFETCH(QString, editDuring);
    QFETCH(QString, text);
    QFETCH(QString, status);
    QFETCH(bool, isError);
    QFETCH(bool, undoOffered);
    Editing e;
    const QString body = QStringLiteral("write a poem about {{topic}}");
    e.draft->text = body;
    e.optimizer->delay = std::chrono::milliseconds(2000);
    // An empty answer in the row stands for a failing request, so the fake is given an error
    // instead of an empty text.
    if (answer.isEmpty()) e.optimizer->error = QStringLiteral("AI optimization did not return prompt text.");
    else e.optimizer->answer = answer;
    QVERIFY(e.draft->canOptimize());
    e.draft->optimizePrompt();
    QVERIFY(e.draft->isOptimizing());
    QVERIFY(!e.draft->canOptimize());
    e.draft->optimizePrompt(); // a second press while it runs does nothing
    e.settle();
    // The body was sent once, although optimizePrompt() was called twice before the task could
    // start.
    QCOMPARE(e.optimizer->sent, QStringList{body});
    e.advance(1000);
    if (editDuring == QLatin1String("=")) {
        e.draft->text = body + QStringLiteral("!");
        // The row that puts the text back is at 1500 ms here and the others are at 1000, all short
        // of the 2000 ms delay. The request is therefore still running below, and the last 1000 ms
        // complete it in every row.
        e.advance(500);
        e.draft->text = body;
    } else if (!editDuring.isEmpty()) {
        e.draft->text = body + editDuring;
    }
    QVERIFY(e.draft->isOptimizing());
    e.advance(1000);
    QVERIFY(!e.draft->isOptimizing());
    QCOMPARE(e.draft->text(), text);
    QCOMPARE(e.draft->statusMessage(), std::optional<EditorStatusMessage>(EditorStatusMessage{status, isError}));
    QCOMPARE(e.draft->previousText().has_value(), undoOffered);
    if (undoOffered) {
        e.draft->undoOptimize();
        // Undoing brings back the text from before the request and takes its message away too, as
        // that message no longer describes what is in the field.
        QCOMPARE(e.draft->text(), body);
        QVERIFY(!e.draft->previousText());
        QVERIFY(!e.draft->statusMessage());
    }
}

// One earlier text is kept, not a history. After two optimizations "Optimized: one" can be brought
// back, while the original "one" is out of reach.
void tst_PromptDraft::undoGoesBackOneOptimization() {
    Editing e;
    e.draft->text = QStringLiteral("one");
    e.draft->optimizePrompt();
    e.settle();
    QCOMPARE(e.draft->text(), QStringLiteral("Optimized: one"));
    e.draft->optimizePrompt();
    e.settle();
    QCOMPARE(e.draft->text(), QStringLiteral("Optimized: Optimized: one"));
    // A failed third attempt leaves the second one's undo in place.
    e.optimizer->error = QStringLiteral("The service is unavailable.");
    e.draft->optimizePrompt();
    e.settle();
    QCOMPARE(e.draft->statusMessage()->text, QStringLiteral("The service is unavailable."));
    // The kept text is replaced when an answer is applied and not when a request begins. Otherwise
    // the failed attempt would have overwritten it with the current text.
    QCOMPARE(e.draft->previousText(), std::optional<QString>(QStringLiteral("Optimized: one")));
    e.draft->undoOptimize();
    QCOMPARE(e.draft->text(), QStringLiteral("Optimized: one"));
    QVERIFY(!e.draft->previousText());
    e.draft->undoOptimize(); // nothing left to undo
    QCOMPARE(e.draft->text(), QStringLiteral("Optimized: one"));
}

// Nothing is left to inspect once the draft is gone. The point is that the late answer arrives
// without touching the destroyed draft.
void tst_PromptDraft::optimizationAfterTheDraftIsGone() {
    Editing e;
    e.draft->text = QStringLiteral("text");
    e.optimizer->delay = std::chrono::milliseconds(100);
    e.draft->optimizePrompt();
    e.settle();
    e.draft.reset();
    e.advance(100); // the answer arrives for nobody
    QCOMPARE(e.optimizer->sent.size(), 1);
}

// Signing out makes the draft unsavable, because its category is no longer in the list, but the
// written text and the choice stay.
void tst_PromptDraft::signingOutKeepsTheDraft() {
    Editing e;
    e.write(QStringLiteral("T"), QStringLiteral("Body"));
    // Following is switched on so that the emptied list does reach the draft; the choice of c1 has
    // to withstand that announcement.
    e.draft->followCategoryList();
    QVERIFY(e.draft->canSave());
    e.state->signOut();
    e.library->categoryList.clear(); // what unbinding does to the store's lists
    e.library->announce();
    e.settle();
    QVERIFY(!e.draft->canSave());
    QCOMPARE(e.draft->title(), QStringLiteral("T"));
    QCOMPARE(e.draft->text(), QStringLiteral("Body"));
    QCOMPARE(e.draft->selectedCategoryID(), QStringLiteral("c1"));
}

// A QCoreApplication is enough, since QColor is a plain value that works without a GUI
// application.
QTEST_GUILESS_MAIN(tst_PromptDraft)
#include "tst_PromptDraft.moc"
