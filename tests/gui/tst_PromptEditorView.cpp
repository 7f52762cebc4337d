/*
 * Checks the window prompt editor by driving its widgets and its draft over an application state
 * built on fakes. Most tests build an Editor, act through clicks, keys or direct writes to the
 * draft, call settle() so that queued work reaches the widgets, and then compare widgets, draft,
 * shared state and what the fake library recorded. Delays and errors are set on the fakes before
 * the action they should affect, and a delayed answer comes only once the test advances the
 * fixture. The view may be destroyed in the middle of a test, while the fixture lives on to finish
 * the pending work.
 */
#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/ColorSwatchButton.h"
#include "UI/Editors/NewCategoryForm.h"
#include "UI/Editors/PromptBodyTextView.h"
#include "UI/Palette/PromptEditorController.h"
#include "UI/Palette/PromptEditorView.h"
#include "UI/Palette/SelectableTextView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The window prompt editor driven as a person would, over the real draft and a fake library and
// optimizer: its category rule, the insertion command path, optimization with its undo, saving
// and what closes, work that ends after the editor is gone; and rendered in both palettes.
class tst_PromptEditorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithTheFirstCategoryNotTheHubsFilter();
    void categoriesArriveLater();
    void newCategoryForm();
    void createEnabledOnlyWhenItCan_data();
    void createEnabledOnlyWhenItCan();
    void variableGoesThroughAnInsertionCommand();
    void optimizeAndUndo();
    void optimizeFailureAndARaceWithTheUser();
    void saveClosesThroughTheController();
    void failedSaveKeepsTheWindow();
    void workEndingAfterTheEditorIsGone();
    void controllerWithoutAWindow();
    void previewShowsTheBodyAsTyped();
    void snapshots_data();
    void snapshots();
};

namespace {
// Only the id and the name differ between test categories, so a check that mixes two of them up
// shows in one of these.
PromptCategory category(const QString& id, const QString& name) { return PromptCategory{id, name, QStringLiteral("#10b981"), 0, std::nullopt}; }

// The view is declared last and so destroyed first, while the fixture it works on and the counter
// its callback writes still exist. The callback captures this, so an Editor has to stay where it
// was built.
struct Editor {
    AppStateFixture f;
    AppState* state = nullptr;
    int closed = 0;
    std::unique_ptr<PromptEditorView> view;
    // Without categories the view opens on a library that has none. With countCloses off, the view
    // gets an empty function instead of the counter, which leaves closing to the view's own
    // default.
    explicit Editor(bool withCategories = true, bool countCloses = true) {
        state = &f.make();
        f.signIn();
        // The list is in place before the view is built and shown, so the settle() below already
        // ends with c1 chosen.
        if (withCategories) f.library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")), category(QStringLiteral("c2"), QStringLiteral("Code"))};
        std::function<void()> close;
        if (countCloses) close = [this] { ++closed; };
        view = std::make_unique<PromptEditorView>(*state, close);
        view->resize(PromptEditorView::smallestSize);
        view->show();
        settle();
    }
    // Refers into the view, so it must not be called after view.reset().
    PromptDraft& draft() const { return view->draft(); }
    // Each of the two steps can leave work for the other, so they alternate. The number of rounds
    // is fixed: a chain that needs more than three would still be unfinished on return.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.settle();
            QCoreApplication::processEvents();
        }
    }
    // Keys are added at the caret and replace nothing that is already there unless it is selected.
    // A test that wants another place moves the caret first with selectRange.
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
        settle();
    }
    // The title is padded on both sides so that a save can show the difference between the trimmed
    // title it sends and the text left in the field. The category is not touched here.
    void fill() {
        type(view->titleField(), QStringLiteral("  Follow-up  "));
        type(view->bodyView(), QStringLiteral("Hi {{name}}"));
    }
};
} // namespace

void tst_PromptEditorView::startsWithTheFirstCategoryNotTheHubsFilter() {
    AppStateFixture f;
    AppState& state = f.make();
    f.library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")), category(QStringLiteral("c2"), QStringLiteral("Code"))};
    // The in-panel editor starts from the hub's filter; this one only fills an empty choice.
    state.selectedCategoryID = QStringLiteral("c2");
    // Built directly, because Editor shows its view at once and the next check needs the moment
    // before that.
    PromptEditorView view(state, [] {});
    // Construction alone chooses nothing; the first category is taken up once the view is shown.
    QCOMPARE(view.draft().selectedCategoryID(), QString());
    view.show();
    QCoreApplication::processEvents();
    // c1 is first in the list and c2 is the hub's filter, so taking over the filter would fail
    // here.
    QCOMPARE(view.draft().selectedCategoryID(), QStringLiteral("c1"));
    QCOMPARE(view.categoryPicker()->currentText(), QStringLiteral("Mail"));
    // isHidden() reads the widget's own hidden flag, so it does not hold merely because a parent
    // is not on screen.
    QVERIFY(view.emptyCategoriesNotice()->isHidden());
    QVERIFY(view.newCategoryForm()->isHidden());
    QVERIFY(view.undoOptimizeButton()->isHidden());
    QVERIFY(view.statusLine()->isHidden());
    // A category is chosen by now, so it is the empty title and body that keep the button
    // disabled.
    QVERIFY(!view.saveButton()->isEnabled());
    QCOMPARE(view.saveButton()->text(), QStringLiteral("Create Prompt"));
    QVERIFY(!view.optimizeButton()->isEnabled());
    QCOMPARE(view.optimizeButton()->text(), QStringLiteral("Optimize with AI"));
    QCOMPARE(view.minimumSize(), PromptEditorView::smallestSize);
}

void tst_PromptEditorView::categoriesArriveLater() {
    Editor e(false);
    QVERIFY(e.view->emptyCategoriesNotice()->isVisible());
    QCOMPARE(e.view->emptyCategoriesLine()->fullText(), QStringLiteral("Create a category before saving your first prompt."));
    e.fill();
    // Title and body are written, which leaves the missing category as the one thing that blocks
    // saving.
    QVERIFY(!e.view->saveButton()->isEnabled());
    e.f.library->categoryList = {category(QStringLiteral("c7"), QStringLiteral("Later"))};
    // The fake's list is replaced first and announced after, so that whoever reacts to the
    // announcement reads the new categories.
    e.f.library->announce();
    e.settle();
    QVERIFY(e.view->emptyCategoriesNotice()->isHidden());
    QCOMPARE(e.draft().selectedCategoryID(), QStringLiteral("c7"));
    QVERIFY(e.view->saveButton()->isEnabled());
    // A choice is never replaced; one that left the library cannot be saved into.
    e.f.library->categoryList = {category(QStringLiteral("c8"), QStringLiteral("Other"))};
    e.f.library->announce();
    e.settle();
    QCOMPARE(e.draft().selectedCategoryID(), QStringLiteral("c7"));
    // The draft still holds c7, but the picker lists only c8 and so has no current item. The id
    // being non-empty is therefore not enough to save.
    QCOMPARE(e.view->categoryPicker()->currentIndex(), -1);
    QVERIFY(!e.view->saveButton()->isEnabled());
}

void tst_PromptEditorView::newCategoryForm() {
    Editor e;
    QCOMPARE(e.view->newCategoryButton()->text(), QStringLiteral("New Category"));
    QTest::mouseClick(e.view->newCategoryButton(), Qt::LeftButton);
    e.settle();
    QVERIFY(e.view->newCategoryForm()->isVisible());
    QCOMPARE(e.view->newCategoryButton()->text(), QStringLiteral("Hide New Category"));
    NewCategoryForm* form = e.view->categoryForm();
    QCOMPARE(form->swatches().size(), 6);
    QCOMPARE(form->swatches()[0]->sizeHint(), QSize(24, 24));
    QVERIFY(!form->createButton()->isEnabled());
    // Three spaces count as no name.
    e.type(form->nameField(), QStringLiteral("   "));
    QVERIFY(!form->createButton()->isEnabled());
    QTest::mouseClick(form->swatches()[4], Qt::LeftButton);
    // The three spaces from before are still in the field, so it now holds them plus " Sales ".
    // The library must receive just "Sales".
    e.type(form->nameField(), QStringLiteral(" Sales "));
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    e.settle();
    // The fake records the kind, the name and the colour, joined by colons. The colour is that of
    // the swatch at index 4, clicked before the name was typed.
    QCOMPARE(e.f.library->creates, QStringList{QStringLiteral("category:Sales:#f97316")});
    QCOMPARE(e.view->categoryPicker()->currentText(), QStringLiteral("Sales"));
    // Creating a category moves the hub's filter as well as the draft's choice, and both must name
    // the same id.
    QCOMPARE(e.state->selectedCategoryID(), e.draft().selectedCategoryID());
    QVERIFY(e.view->newCategoryForm()->isHidden());
    QCOMPARE(form->nameField()->text(), QString());
    QVERIFY(form->swatches()[4]->isChosen()); // the colour stays chosen for a further category
    QCOMPARE(e.view->statusLine()->fullText(), QStringLiteral("Created category \"Sales\"."));
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::green);
}

// Blank means whitespace of any kind tried here: spaces, a tab or line breaks. The category is c1
// in each row, so only title and body decide.
void tst_PromptEditorView::createEnabledOnlyWhenItCan_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both written") << "Title" << "Body" << true;
    QTest::newRow("a blank title") << " \t " << "Body" << false;
    QTest::newRow("a body of line breaks") << "Title" << "\n\n  " << false;
    QTest::newRow("nothing") << "" << "" << false;
}

void tst_PromptEditorView::createEnabledOnlyWhenItCan() {
    QFETCH(QString, title);
    QFETCH(QString, body);
    QFETCH(bool, enabled);
    Editor e;
    // Written to the draft, not typed: a tab would move the focus, and a one-line field cannot
    // take a line break.
    e.draft().title = title;
    e.draft().text = body;
    e.settle();
    QCOMPARE(e.view->saveButton()->isEnabled(), enabled);
    // Return in the title presses Create Prompt only while it can.
    e.view->titleField()->setFocus();
    QTest::keyClick(e.view->titleField(), Qt::Key_Return);
    e.settle();
    // The fake has no delay here, so one settle() covers the create and the close. When the button
    // is disabled, Return must cause neither.
    QCOMPARE(e.f.library->creates.size(), enabled ? 1 : 0);
    QCOMPARE(e.closed, enabled ? 1 : 0);
}

void tst_PromptEditorView::variableGoesThroughAnInsertionCommand() {
    Editor e;
    QVERIFY(e.view->variableHint()->isVisible());
    QCOMPARE(e.view->variableHint()->fullText(), QStringLiteral("Use {{variable}} in the prompt text to create dynamic fields."));
    e.type(e.view->bodyView(), QStringLiteral("Dear , thanks"));
    // A range is a position and a length. In "Dear , thanks" position 5 with length 0 is the caret
    // between the space and the comma.
    e.view->bodyView()->selectRange(TextRange{5, 0});
    // The name field is still empty.
    QVERIFY(!e.view->insertVariableButton()->isEnabled());
    // A tab typed in a field moves the focus: the name arrives as if pasted.
    e.draft().variableName = QStringLiteral("  first\tname ");
    e.settle();
    QCOMPARE(e.view->variableField()->text(), QStringLiteral("  first\tname "));
    // No settle() may come between this click and the two checks after it, since settling lets the
    // body view take the command and clear it.
    QTest::mouseClick(e.view->insertVariableButton(), Qt::LeftButton);
    // The command is handed to the body view, which applies it at its own caret.
    QVERIFY(e.draft().pendingInsertion().has_value());
    // The outer spaces are trimmed and the inner tab becomes one underscore: "  first\tname "
    // gives first_name.
    QCOMPARE(e.draft().pendingInsertion()->text, QStringLiteral("{{first_name}}"));
    e.settle();
    QCOMPARE(e.draft().pendingInsertion(), std::nullopt);
    QCOMPARE(e.draft().text(), QStringLiteral("Dear {{first_name}}, thanks"));
    // The token is 14 characters long, so a caret that stood at 5 ends at 19, just behind the
    // closing braces, with nothing selected.
    QCOMPARE(e.view->bodyView()->selectedRange(), (TextRange{19, 0}));
    // The second half covers a run in which no widget of the application has the focus, as when
    // the window is not active.
    QVERIFY(e.view->bodyView()->hasFocus() || !QApplication::focusWidget());
    QCOMPARE(e.view->variableField()->text(), QString());
    QCOMPARE(e.draft().promptSelectionRange(), std::nullopt); // no selection binding in this editor
    // Over a selection the token replaces it; the same name twice lists one chip.
    e.view->bodyView()->selectRange(TextRange{21, 6});
    // After the first insertion "Dear " and the token take 19 characters and ", " two more, so the
    // range at 21 with length 6 is "thanks". That selection has to survive the focus moving to the
    // name field.
    e.type(e.view->variableField(), QStringLiteral("first name"));
    QTest::mouseClick(e.view->insertVariableButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.draft().text(), QStringLiteral("Dear {{first_name}}, {{first_name}}"));
    // The body now holds the token twice, yet the name is listed once.
    QCOMPARE(e.view->chipNames(), QStringList{QStringLiteral("first_name")});
    QVERIFY(e.view->variableHint()->isHidden());
    // A brace is refused with a message, the name kept.
    e.type(e.view->variableField(), QStringLiteral("a{b"));
    QTest::mouseClick(e.view->insertVariableButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->statusLine()->fullText(), PromptDraft::braceInVariableMessage);
    QCOMPARE(e.view->variableField()->text(), QStringLiteral("a{b"));
    QCOMPARE(e.draft().text(), QStringLiteral("Dear {{first_name}}, {{first_name}}"));
}

void tst_PromptEditorView::optimizeAndUndo() {
    Editor e;
    e.type(e.view->bodyView(), QStringLiteral("   "));
    QVERIFY(!e.view->optimizeButton()->isEnabled());
    e.draft().text = QStringLiteral("first draft");
    // Without a delay the answer would arrive within settle(), and the busy state checked below
    // could not be seen.
    e.f.optimizer->delay = std::chrono::milliseconds(200);
    e.settle();
    QTest::mouseClick(e.view->optimizeButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->optimizeButton()->text(), QStringLiteral("Optimizing..."));
    QVERIFY(!e.view->optimizeButton()->isEnabled());
    e.f.advance(200);
    e.settle();
    // The fake answers with its input behind "Optimized: ", which makes the number of passes
    // readable from the text.
    QCOMPARE(e.draft().text(), QStringLiteral("Optimized: first draft"));
    QCOMPARE(e.view->bodyView()->toPlainText(), e.draft().text());
    QCOMPARE(e.view->statusLine()->fullText(), PromptDraft::optimizedMessage);
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::green);
    QVERIFY(e.view->undoOptimizeButton()->isVisible());
    // The undo sits in the variable row, beside Insert Variable.
    QCOMPARE(e.view->undoOptimizeButton()->parentWidget(), e.view->insertVariableButton()->parentWidget());
    // A second optimization: the undo brings back only the text from before it.
    QTest::mouseClick(e.view->optimizeButton(), Qt::LeftButton);
    // This pass starts from "Optimized: first draft", and that is the text the undo must restore.
    e.f.advance(200);
    e.settle();
    QCOMPARE(e.draft().text(), QStringLiteral("Optimized: Optimized: first draft"));
    QTest::mouseClick(e.view->undoOptimizeButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.draft().text(), QStringLiteral("Optimized: first draft"));
    // There is a single step of undo: once used, the button goes, and "first draft" cannot be
    // reached with it.
    QVERIFY(e.view->undoOptimizeButton()->isHidden());
    QVERIFY(e.view->statusLine()->isHidden());
}

void tst_PromptEditorView::optimizeFailureAndARaceWithTheUser() {
    Editor e;
    e.draft().text = QStringLiteral("draft");
    // No delay is set, so the failure arrives within the next settle().
    e.f.optimizer->error = QStringLiteral("AI optimization did not return prompt text.");
    e.settle();
    QTest::mouseClick(e.view->optimizeButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.draft().text(), QStringLiteral("draft"));
    QCOMPARE(e.view->statusLine()->fullText(), QStringLiteral("AI optimization did not return prompt text."));
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::red);
    QVERIFY(e.view->undoOptimizeButton()->isHidden()); // offered only after a success
    QVERIFY(e.view->optimizeButton()->isEnabled());
    // The user types while the answer is on its way: the edit wins.
    e.f.optimizer->error.reset();
    // The delay leaves time to type between the request and the answer.
    e.f.optimizer->delay = std::chrono::milliseconds(300);
    QTest::mouseClick(e.view->optimizeButton(), Qt::LeftButton);
    e.settle();
    e.view->bodyView()->selectRange(TextRange{5, 0});
    // The caret stands at 5, the end of "draft", so the body becomes "draft more" while the
    // request still carries "draft".
    e.type(e.view->bodyView(), QStringLiteral(" more"));
    e.f.advance(300);
    e.settle();
    // Had the late answer been applied, the body would read "Optimized: draft" and the typed words
    // would be lost.
    QCOMPARE(e.draft().text(), QStringLiteral("draft more"));
    QCOMPARE(e.view->statusLine()->fullText(), PromptDraft::editedWhileOptimizingMessage);
    QVERIFY(e.view->undoOptimizeButton()->isHidden());
}

void tst_PromptEditorView::saveClosesThroughTheController() {
    Editor e;
    // The search starts filled so that its clearing by the save can be seen.
    e.state->query = QStringLiteral("old search");
    e.fill();
    // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex, so
    // the test emits it itself to stand for a person picking index 1, which is c2.
    e.view->categoryPicker()->setCurrentIndex(1);
    Q_EMIT e.view->categoryPicker()->activated(1);
    e.f.library->createDelay = std::chrono::milliseconds(100);
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->saveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!e.view->saveButton()->isEnabled());
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton); // busy: nothing more
    e.f.advance(100);
    e.settle();
    // A single entry shows that the click during the save created nothing. The title arrives
    // trimmed, while the field checked next keeps its spaces.
    QCOMPARE(e.f.library->creates, QStringList{QStringLiteral("prompt:Follow-up:Hi {{name}}:c2")});
    QCOMPARE(e.view->titleField()->text(), QStringLiteral("  Follow-up  ")); // the field keeps what was typed
    // The hub is led to the new prompt: the search is emptied, the filter set to its category and
    // the prompt selected.
    QCOMPARE(e.state->query(), QString());
    QCOMPARE(e.state->selectedCategoryID(), QStringLiteral("c2"));
    QCOMPARE(e.state->selectedPromptID(), e.f.library->promptList.last().id);
    QCOMPARE(e.closed, 1);
    QVERIFY(e.view->statusLine()->isHidden()); // no success message
}

void tst_PromptEditorView::failedSaveKeepsTheWindow() {
    Editor e;
    e.fill();
    e.f.library->createError = QStringLiteral("Sign in before creating or sharing prompts, skills, or categories.");
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.closed, 0);
    QCOMPARE(e.view->statusLine()->fullText(), *e.f.library->createError);
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::red);
    // Title, body and category are untouched by the failure, so the save can be tried again at
    // once.
    QVERIFY(e.view->saveButton()->isEnabled());
    // The next attempt clears the line when it starts, and reuses the draft's document id.
    e.f.library->createError.reset();
    e.f.library->createDelay = std::chrono::milliseconds(50);
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    QVERIFY(e.view->statusLine()->isHidden());
    e.f.advance(50);
    e.settle();
    // The fake notes an id for each attempt, the failed one included. Equal ids show that both
    // attempts were for the same document.
    QCOMPARE(e.f.library->createdIDs.size(), 2);
    QCOMPARE(e.f.library->createdIDs[0], e.f.library->createdIDs[1]);
    QCOMPARE(e.closed, 1);
    // Cancel closes with no key of its own.
    QTest::mouseClick(e.view->cancelButton(), Qt::LeftButton);
    // Checked without settling: the click on Cancel calls the close function directly.
    QCOMPARE(e.closed, 2);
    QVERIFY(e.view->cancelButton()->shortcut().isEmpty());
}

void tst_PromptEditorView::workEndingAfterTheEditorIsGone() {
    Editor e;
    e.fill();
    e.f.library->createDelay = std::chrono::milliseconds(100);
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    // The create is still waiting out its delay. From here on only the fixture and the state may
    // be used.
    e.view.reset();
    e.f.advance(100);
    e.settle();
    // The prompt is created and the hub follows; nothing of the editor is touched or closed.
    QCOMPARE(e.f.library->creates.size(), 1);
    QCOMPARE(e.state->selectedPromptID(), e.f.library->promptList.last().id);
    // The save succeeded, but its close callback belonged to the view and must not run after it.
    QCOMPARE(e.closed, 0);

    // The same for an optimization. The answer arrives with no view and no draft to write to, so
    // what is tested is that the late completion runs through without them.
    Editor o;
    o.draft().text = QStringLiteral("draft");
    o.f.optimizer->delay = std::chrono::milliseconds(100);
    o.settle();
    QTest::mouseClick(o.view->optimizeButton(), Qt::LeftButton);
    o.settle();
    o.view.reset();
    o.f.advance(100);
    o.settle();
    QCOMPARE(o.f.optimizer->sent, QStringList{QStringLiteral("draft")});
}

void tst_PromptEditorView::controllerWithoutAWindow() {
    // The running application never opens the editor's window: the process's controller has none,
    // and the editor's own close (Cancel, a save) goes there and closes nothing.
    PromptEditorController& controller = PromptEditorController::shared();
    // Both calls must give the same object, since the controller is shared by the whole process.
    QCOMPARE(&PromptEditorController::shared(), &controller);
    QVERIFY(!controller.window());
    // The empty close function makes Cancel and the save take the view's own way of closing.
    Editor e(true, false);
    QTest::mouseClick(e.view->cancelButton(), Qt::LeftButton);
    e.settle();
    QVERIFY(e.view->isVisible());
    e.fill();
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    // The prompt is created as usual; only the closing has no effect.
    QCOMPARE(e.f.library->creates.size(), 1);
    QVERIFY(e.view->isVisible());
    QVERIFY(!controller.window());
}

void tst_PromptEditorView::previewShowsTheBodyAsTyped() {
    Editor e;
    QCOMPARE(e.view->preview()->shownText(), QStringLiteral("Your prompt preview will appear here."));
    QCOMPARE(e.view->preview()->tint().role, Theme::Role::secondary);
    e.type(e.view->bodyView(), QStringLiteral("   "));
    // Here spaces count as text: they replace the placeholder and take the primary colour,
    // although the same body could not be saved.
    QCOMPARE(e.view->preview()->shownText(), QStringLiteral("   "));
    QCOMPARE(e.view->preview()->tint().role, Theme::Role::primary);
    // The carriage return must come through as well, so the preview is compared with the draft's
    // exact characters.
    e.draft().text = QStringLiteral("Hi {{name}}\r\nline two");
    e.settle();
    QCOMPARE(e.view->preview()->shownText(), QStringLiteral("Hi {{name}}\r\nline two"));
}

// The name decides which state is built and is also handed to the snapshot helper.
void tst_PromptEditorView::snapshots_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "window-editor-empty";
    QTest::newRow("filled") << "window-editor-filled";
}

void tst_PromptEditorView::snapshots() {
    QFETCH(QString, name);
    const bool filled = name == QLatin1String("window-editor-filled");
    // The flag also controls the categories, so the empty picture shows the editor with its notice
    // about creating one.
    Editor e(filled);
    if (filled) {
        e.draft().title = QStringLiteral("Follow-up after a call");
        e.draft().text = QStringLiteral("Hi {{name}},\n\nThanks for the call about {{topic}}. As promised, here are the next steps:\n- {{step}}\n\nBest,\n{{sender}}");
        // Set directly on the draft to bring the category form, the undo button and the status
        // line into one picture without going through the steps that lead there.
        e.draft().isCreatingCategory = true;
        e.draft().newCategoryName = QStringLiteral("Sales");
        e.draft().previousText = QStringLiteral("before");
        e.draft().statusMessage = EditorStatusMessage{PromptDraft::optimizedMessage, false};
    }
    e.settle();
    const QStringList files = WidgetSnapshot::saveLightAndDark(e.view.get(), name);
    // One file for the light palette and one for the dark. The pictures are not compared with
    // anything here; an empty file name fails the row.
    QCOMPARE(files.size(), 2);
    for (const QString& file : files) QVERIFY2(!file.isEmpty(), qPrintable(name));
}

// Supplies main() with a QApplication. The include after it is needed because a class with
// Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(tst_PromptEditorView)
#include "tst_PromptEditorView.moc"
