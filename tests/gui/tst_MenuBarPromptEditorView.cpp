/*
 * Drives the in-panel prompt editor with simulated keys, clicks and direct draft writes, then
 * checks the widgets, the draft and what the fake library recorded. The Editor fixture builds the
 * view alone and counts its cancel and save callbacks, while InPanel reaches the same view through
 * the picker's new-prompt route. Both sign in and fill the library before the view exists. Tests
 * call settle() between a change and the widget checks that depend on it. A delay set on a fake
 * holds its work open until the test moves the clock with advance(), which is how the busy states
 * are seen.
 */
#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/ColorSwatchButton.h"
#include "UI/Editors/MenuBarPromptEditorView.h"
#include "UI/Editors/PromptBodyTextView.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

// The in-panel prompt editor driven as a person would, over the real draft and a fake library
// and optimizer; and rendered inside the panel in both palettes.
class tst_MenuBarPromptEditorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs these private slots in the order they are declared. A slot whose name ends in
    // _data is not a test itself: it fills the rows for the slot it is named after, which then
    // runs once for each row.
    void startsFocusedOnTheTitleWithTheDefaultCategory();
    void categoryBlock();
    void newCategoryFormCreatesAndChooses();
    void variableGoesToTheCaretAndShowsAsChip();
    void previewShowsTheBodyAsTyped_data();
    void previewShowsTheBodyAsTyped();
    void returnSavesOnlyWhenItCan();
    void escapeAndCancelLeave();
    void failedSaveShowsTheMessageAndKeepsEverything();
    void optimizeAndUndoInTheFooter();
    void tenMegabytesPastedIntoTheBody();
    void savedThroughThePickerLandsInTheLibrary();
    void snapshots_data();
    void snapshots();
};

namespace {
PromptCategory category(const QString& id, const QString& name, const QString& color = QStringLiteral("#3b82f6")) {
    return PromptCategory{id, name, color, 0, std::nullopt};
}

// The fixture is declared before the view, so the view is destroyed first, while the state it
// refers to still exists. The callbacks capture this, so an Editor has to stay where it was built.
struct Editor {
    AppStateFixture f;
    AppState* state = nullptr;
    int cancelled = 0;
    int saved = 0;
    std::unique_ptr<MenuBarPromptEditorView> view;
    explicit Editor(bool withCategories = true) {
        state = &f.make();
        f.signIn();
        // Filled before the view is built, so the editor opens with a category to choose. The
        // order matters: tests expect the first one, c1, as the default. With false the list is
        // left alone, for the test where categories arrive later.
        if (withCategories)
            f.library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")),
                                       category(QStringLiteral("c2"), QStringLiteral("Code"))};
        view = std::make_unique<MenuBarPromptEditorView>(*state, [this] { ++cancelled; }, [this] { ++saved; });
        view->resize(520, 640);
        view->show();
        settle();
    }
    PromptDraft& draft() const { return view->draft(); }
    // The fixture settles first, then one pass of the event loop handles what that queued for the
    // widgets. Work held back by a fake's delay stays pending; only advance() releases it.
    void settle() {
        f.settle();
        QCoreApplication::processEvents();
    }
    // The keys are sent to the widget itself and go in at its caret. Text already there is kept,
    // so this adds to a field and does not replace it.
    void type(QWidget* widget, const QString& text) {
        widget->setFocus();
        QTest::keyClicks(widget, text);
        settle();
    }
};
// The editor as the picker panel hosts it on its new-prompt route.
struct InPanel {
    AppStateFixture f;
    std::unique_ptr<MenuBarPickerView> picker;
    MenuBarPromptEditorView* editor = nullptr;
    explicit InPanel(QList<PromptCategory> categories) {
        AppState& state = f.make();
        f.signIn();
        f.library->categoryList = std::move(categories);
        picker = std::make_unique<MenuBarPickerView>(state);
        picker->show();
        // The editor is asked for only after its route has been opened and the panel has settled.
        picker->state().openNewPromptEditor(PickerPanelRoute::picker);
        settle();
        editor = picker->promptEditor();
    }
    void settle() {
        f.settle();
        QCoreApplication::processEvents();
    }
};
} // namespace

void tst_MenuBarPromptEditorView::startsFocusedOnTheTitleWithTheDefaultCategory() {
    Editor e;
    QVERIFY(e.view->titleField()->hasFocus() || !QApplication::focusWidget()); // offscreen gives focus only when active
    QCOMPARE(e.draft().selectedCategoryID(), QStringLiteral("c1"));
    QCOMPARE(e.view->categoryPicker()->currentText(), QStringLiteral("Mail"));
    // A category alone is not enough for Save: title and body are still blank.
    QVERIFY(!e.view->saveButton()->isEnabled());
    QVERIFY(!e.view->optimizeButton()->isEnabled());
    // isHidden() asks whether the widget itself was hidden. Unlike !isVisible(), it does not pass
    // just because a parent is off screen.
    QVERIFY(e.view->undoOptimizeButton()->isHidden());
    QVERIFY(e.view->statusLine()->isHidden());
    QVERIFY(e.view->newCategoryForm()->isHidden());
}

// Follows the category choice through three stages of one editor: no categories at all, a list
// that arrives late, and a chosen category that disappears.
void tst_MenuBarPromptEditorView::categoryBlock() {
    Editor e(false);
    QVERIFY(e.view->emptyCategoriesLine()->isVisible());
    QCOMPARE(e.view->emptyCategoriesLine()->text(), QStringLiteral("Create a category before saving."));
    QVERIFY(!e.view->categoryPicker()->isVisible());
    // The library arrives after the editor was shown: its first category is chosen.
    e.f.library->categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")), category(QStringLiteral("c2"), QStringLiteral("Code"))};
    // Changing the fake's list is followed by announce(), the signal on which the editor is
    // expected to read it again.
    e.f.library->announce();
    e.settle();
    QVERIFY(!e.view->emptyCategoriesLine()->isVisible());
    QCOMPARE(e.view->categoryPicker()->count(), 2);
    QCOMPARE(e.draft().selectedCategoryID(), QStringLiteral("c1"));
    e.view->categoryPicker()->setCurrentIndex(1);
    // QComboBox emits activated() only when a person picks an entry, not for setCurrentIndex(). It
    // is emitted by hand here to stand for that pick.
    Q_EMIT e.view->categoryPicker()->activated(1);
    e.settle();
    QCOMPARE(e.draft().selectedCategoryID(), QStringLiteral("c2"));
    // Deleted by a refresh while chosen: nothing is shown as chosen and Save stays off.
    e.draft().title = QStringLiteral("T");
    e.draft().text = QStringLiteral("B");
    e.settle();
    QVERIFY(e.view->saveButton()->isEnabled());
    // Drops c2, the chosen category. The choice does not fall back to c1: the combo box goes to
    // index -1, where it shows its placeholder text.
    e.f.library->categoryList.removeLast();
    e.f.library->announce();
    e.settle();
    QCOMPARE(e.view->categoryPicker()->currentIndex(), -1);
    QCOMPARE(e.view->categoryPicker()->placeholderText(), QStringLiteral("Choose a category"));
    // Title and body are still filled and Save was on a moment ago, so the lost category alone
    // turns it off.
    QVERIFY(!e.view->saveButton()->isEnabled());
}

void tst_MenuBarPromptEditorView::newCategoryFormCreatesAndChooses() {
    Editor e;
    QCOMPARE(e.view->newCategoryButton()->text(), QStringLiteral("New Category"));
    QTest::mouseClick(e.view->newCategoryButton(), Qt::LeftButton);
    e.settle();
    QVERIFY(e.view->newCategoryForm()->isVisible());
    QCOMPARE(e.view->newCategoryButton()->text(), QStringLiteral("Hide"));
    QVERIFY(!e.view->createCategoryButton()->isEnabled());
    // Lists the tool tips of every chosen swatch, so comparing with a one-item list also proves
    // that no second swatch kept its ring.
    const auto rings = [&] {
        QStringList chosen;
        for (ColorSwatchButton* s : e.view->swatches())
            if (s->isChosen()) chosen.append(s->toolTip());
        return chosen;
    };
    QCOMPARE(rings(), QStringList{QStringLiteral("Purple")});
    QTest::mouseClick(e.view->swatches().at(3), Qt::LeftButton);
    e.settle();
    QCOMPARE(rings(), QStringList{QStringLiteral("Pink")});
    e.type(e.view->categoryNameField(), QStringLiteral(" Sales "));
    QVERIFY(e.view->createCategoryButton()->isEnabled());
    // Must be set before the click. It holds the request open, so the disabled button can be seen
    // before advance() lets the creation finish.
    e.f.library->createDelay = std::chrono::milliseconds(300);
    QTest::mouseClick(e.view->createCategoryButton(), Qt::LeftButton);
    e.settle();
    QVERIFY(!e.view->createCategoryButton()->isEnabled()); // busy: a second press does nothing
    e.f.advance(300);
    e.settle();
    // One entry means one creation. The name typed as " Sales " arrives trimmed, with the colour
    // of the Pink swatch clicked above.
    QCOMPARE(e.f.library->creates, QStringList{QStringLiteral("category:Sales:#ec4899")});
    QVERIFY(e.view->newCategoryForm()->isHidden());
    QCOMPARE(e.view->categoryPicker()->currentText(), QStringLiteral("Sales"));
    QCOMPARE(e.view->statusLine()->text(), QStringLiteral("Created category \"Sales\"."));
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::green);
}

void tst_MenuBarPromptEditorView::variableGoesToTheCaretAndShowsAsChip() {
    Editor e;
    QVERIFY(e.view->variableHint()->isVisible());
    e.type(e.view->bodyView(), QStringLiteral("Dear , thanks"));
    // "Dear " takes positions 0 to 4, so 5 puts the caret just before the comma. Length 0 means
    // nothing is selected and the token replaces no text.
    e.view->bodyView()->selectRange(TextRange{5, 0});
    e.settle();
    QVERIFY(!e.view->insertButton()->isEnabled());
    e.type(e.view->variableField(), QStringLiteral(" first  name "));
    QTest::mouseClick(e.view->insertButton(), Qt::LeftButton);
    e.settle();
    // The typed " first  name " loses its outer spaces, and the two inner ones become a single
    // underscore.
    QCOMPARE(e.draft().text(), QStringLiteral("Dear {{first_name}}, thanks"));
    QCOMPARE(e.view->bodyView()->toPlainText(), e.draft().text());
    // The caret lands behind the token: first_name has 10 characters, the braces add 4, and 5 + 14
    // = 19.
    QCOMPARE(e.view->bodyView()->selectedRange(), (TextRange{19, 0}));
    QCOMPARE(e.view->variableField()->text(), QString());
    QCOMPARE(e.view->chipNames(), QStringList{QStringLiteral("first_name")});
    QVERIFY(!e.view->variableHint()->isVisible());
    // Typing goes on at the caret after the token.
    QTest::keyClicks(e.view->bodyView(), QStringLiteral("!"));
    // No settle() comes between the key and this check, so the draft has to follow the body at
    // once.
    QCOMPARE(e.draft().text(), QStringLiteral("Dear {{first_name}}!, thanks"));
    // A brace is refused with a message.
    e.type(e.view->variableField(), QStringLiteral("a}"));
    QTest::mouseClick(e.view->insertButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->statusLine()->text(), PromptDraft::braceInVariableMessage);
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::red);
    // The refused name stays in the field, where it can be corrected; an accepted one clears the
    // field, as checked above.
    QCOMPARE(e.view->variableField()->text(), QStringLiteral("a}"));
    // Removing the last placeholder brings the hint back.
    e.draft().text = QStringLiteral("Dear you");
    // The body is replaced through the draft, without typing, so the chips and the hint have to
    // follow the draft.
    e.settle();
    QVERIFY(e.view->variableHint()->isVisible());
    QVERIFY(e.view->chipNames().isEmpty());
}

void tst_MenuBarPromptEditorView::previewShowsTheBodyAsTyped_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("role");
    QTest::newRow("empty: the placeholder sentence") << "" << "Your prompt preview will appear here." << int(Theme::Role::secondary);
    // Only a truly empty body gets the placeholder sentence. Three spaces count as content and
    // take the primary tint.
    QTest::newRow("spaces are shown as they are") << "   " << "   " << int(Theme::Role::primary);
    QTest::newRow("placeholders unfilled") << "Hi {{name}}\n" << "Hi {{name}}\n" << int(Theme::Role::primary);
    // The input must stay longer than previewLimit, or this row would no longer show any cutting.
    QTest::newRow("a long body shows its beginning") << QString(50000, u'a') << QString(MenuBarPromptEditorView::previewLimit, u'a')
                                                     << int(Theme::Role::primary);
}

void tst_MenuBarPromptEditorView::previewShowsTheBodyAsTyped() {
    QFETCH(QString, body);
    QFETCH(QString, shown);
    QFETCH(int, role);
    Editor e;
    e.draft().text = body;
    e.settle();
    QCOMPARE(e.view->preview()->text(), shown);
    QCOMPARE(int(e.view->preview()->tint().role), role);
    // Plain text keeps a prompt that contains markup on screen exactly as typed, where automatic
    // detection could render it.
    QCOMPARE(e.view->preview()->textFormat(), Qt::PlainText);
}

void tst_MenuBarPromptEditorView::returnSavesOnlyWhenItCan() {
    Editor e;
    e.view->titleField()->setFocus();
    // Nothing has been typed yet, so Return in the title must not reach the library.
    QTest::keyClick(e.view->titleField(), Qt::Key_Return);
    e.settle();
    QVERIFY(e.f.library->creates.isEmpty());
    e.type(e.view->titleField(), QStringLiteral("Weekly update"));
    e.type(e.view->bodyView(), QStringLiteral("Line one"));
    QTest::keyClick(e.view->bodyView(), Qt::Key_Return); // a line break in the body, not a save
    e.settle();
    QCOMPARE(e.draft().text(), QStringLiteral("Line one\n"));
    QVERIFY(e.f.library->creates.isEmpty());
    QVERIFY(e.view->saveButton()->isEnabled());
    // Keeps the first save open, so the second key press meets a save in progress.
    e.f.library->createDelay = std::chrono::milliseconds(100);
    QTest::keyClick(e.view->titleField(), Qt::Key_Enter);
    QTest::keyClick(e.view->titleField(), Qt::Key_Return); // again, while it saves
    e.settle();
    QCOMPARE(e.view->saveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!e.view->saveButton()->isEnabled());
    e.f.advance(100);
    e.settle();
    // Two presses give one record. The draft ended in a line break, but the library receives "Line
    // one": the body is trimmed on its way to being saved.
    QCOMPARE(e.f.library->creates, QStringList{QStringLiteral("prompt:Weekly update:Line one:c1")});
    QCOMPARE(e.saved, 1);
}

// Escape, Cancel and Back each run the cancel callback straight away, even with an unsaved title.
// The callback only counts, so one editor can be left three times.
void tst_MenuBarPromptEditorView::escapeAndCancelLeave() {
    Editor e;
    e.type(e.view->titleField(), QStringLiteral("x"));
    QTest::keyClick(e.view->titleField(), Qt::Key_Escape);
    QTest::mouseClick(e.view->cancelButton(), Qt::LeftButton);
    QTest::mouseClick(e.view->backButton(), Qt::LeftButton);
    QCOMPARE(e.cancelled, 3);
}

void tst_MenuBarPromptEditorView::failedSaveShowsTheMessageAndKeepsEverything() {
    Editor e;
    e.type(e.view->titleField(), QStringLiteral("Title"));
    e.type(e.view->bodyView(), QStringLiteral("Body {{x}}"));
    // Set before the click, so the save fails. The message is expected on the status line word for
    // word.
    e.f.library->createError = QStringLiteral("Firestore returned HTTP 503.");
    QTest::mouseClick(e.view->saveButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.saved, 0);
    QVERIFY(e.view->statusLine()->isVisible());
    QCOMPARE(e.view->statusLine()->text(), QStringLiteral("Firestore returned HTTP 503."));
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::red);
    QCOMPARE(e.view->titleField()->text(), QStringLiteral("Title"));
    QCOMPARE(e.view->bodyView()->toPlainText(), QStringLiteral("Body {{x}}"));
    // Save is on again with its idle caption, so the same draft can be tried once more.
    QVERIFY(e.view->saveButton()->isEnabled());
    QCOMPARE(e.view->saveButton()->text(), QStringLiteral("Save Prompt"));
}

void tst_MenuBarPromptEditorView::optimizeAndUndoInTheFooter() {
    Editor e;
    e.type(e.view->bodyView(), QStringLiteral("tidy this"));
    // The title is still blank: Optimize needs only a body, while Save needs more.
    QVERIFY(e.view->optimizeButton()->isEnabled());
    e.f.optimizer->delay = std::chrono::milliseconds(500);
    QTest::mouseClick(e.view->optimizeButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->optimizeButton()->text(), QStringLiteral("Optimizing..."));
    QVERIFY(!e.view->optimizeButton()->isEnabled());
    QVERIFY(e.view->undoOptimizeButton()->isHidden()); // offered only after a success
    e.f.advance(500);
    e.settle();
    QCOMPARE(e.view->bodyView()->toPlainText(), QStringLiteral("Optimized: tidy this"));
    QCOMPARE(e.view->statusLine()->text(), PromptDraft::optimizedMessage);
    QCOMPARE(e.view->statusLine()->tint().role, Theme::Role::green);
    QVERIFY(e.view->undoOptimizeButton()->isVisible());
    // Undoing restores the earlier body and also withdraws both the button and the success
    // message.
    QTest::mouseClick(e.view->undoOptimizeButton(), Qt::LeftButton);
    e.settle();
    QCOMPARE(e.view->bodyView()->toPlainText(), QStringLiteral("tidy this"));
    QVERIFY(e.view->undoOptimizeButton()->isHidden());
    QVERIFY(e.view->statusLine()->isHidden());
    // The optimized text is one undo step of the body away, so even Undo Optimize loses nothing.
    QTest::keyClick(e.view->bodyView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e.draft().text(), QStringLiteral("Optimized: tidy this"));
}

void tst_MenuBarPromptEditorView::tenMegabytesPastedIntoTheBody() {
    Editor e;
    e.type(e.view->titleField(), QStringLiteral("Huge"));
    QString huge;
    while (huge.size() < 10 * 1024 * 1024) huge.append(QStringLiteral("Tell {{name}} about {{topic}} once more.\n"));
    // Each line has 41 characters, so the loop stops after 255,751 lines at 10,485,791 characters,
    // just past the limit and always at the end of a line.
    QApplication::clipboard()->setText(huge);
    e.view->bodyView()->setFocus();
    e.view->bodyView()->paste();
    e.settle();
    // The draft keeps the whole text and only the preview is cut. The two names repeat on every
    // line but give one chip each, in order of first appearance.
    QCOMPARE(e.draft().text(), huge);
    QCOMPARE(e.view->preview()->text().size(), MenuBarPromptEditorView::previewLimit);
    QCOMPARE(e.view->chipNames(), (QStringList{QStringLiteral("name"), QStringLiteral("topic")}));
    QVERIFY(e.view->saveButton()->isEnabled());
    QVERIFY(e.view->optimizeButton()->isEnabled());
}

void tst_MenuBarPromptEditorView::savedThroughThePickerLandsInTheLibrary() {
    InPanel p({category(QStringLiteral("c1"), QStringLiteral("Mail"))});
    QVERIFY(p.editor && p.editor->isVisible());
    p.editor->draft().title = QStringLiteral("T");
    p.editor->draft().text = QStringLiteral("B");
    p.settle();
    QTest::mouseClick(p.editor->saveButton(), Qt::LeftButton);
    p.settle();
    // The editor was opened from the picker route, yet a save leads to the library route, filtered
    // to prompts, with the new prompt selected.
    QCOMPARE(p.picker->state().route(), PickerPanelRoute::library);
    QCOMPARE(p.picker->state().libraryFilter(), LibraryFilter::prompts());
    QCOMPARE(p.f.state->selectedPromptID(), std::optional<QString>(p.f.library->promptList.front().id));
}

void tst_MenuBarPromptEditorView::snapshots_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("categories");
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty library") << "editor-empty-library" << false << false;
    QTest::newRow("filled, form open") << "editor-filled" << true << true;
}

void tst_MenuBarPromptEditorView::snapshots() {
    QFETCH(QString, name);
    QFETCH(bool, categories);
    QFETCH(bool, filled);
    // Both branches name the full list type, because the conditional operator needs one common
    // type and a bare brace list has none.
    InPanel p(categories ? QList<PromptCategory>{category(QStringLiteral("c1"), QStringLiteral("Sales outreach")),
                                                 category(QStringLiteral("c2"), QStringLiteral("Code review"))}
                         : QList<PromptCategory>{});
    MenuBarPromptEditorView* editor = p.editor;
    QVERIFY(editor);
    if (filled) {
        PromptDraft& d = editor->draft();
        d.title = QStringLiteral("Cold outreach follow-up");
        d.text = QStringLiteral("Hi {{first_name}},\n\nFollowing up on my note about {{company}}. Would a short call on "
                                "{{day}} work for you?\n\nBest,\n{{sender}}");
        // Writes the state after an optimize, with the category form open, straight into the
        // draft, so the picture needs no clicks or waiting. The false marks the message as not an
        // error.
        d.isCreatingCategory = true;
        d.newCategoryName = QStringLiteral("Follow-ups");
        d.selectedCategoryColor = QStringLiteral("#10b981");
        d.previousText = QStringLiteral("hi, following up");
        d.statusMessage = EditorStatusMessage{PromptDraft::optimizedMessage, false};
    }
    p.settle();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(p.picker.get(), name)) {
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        // The picture is read back from disk, which shows that a usable file was written at the
        // panel's size.
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
    // The whole form as it scrolls.
    QWidget* form = editor->findChild<QScrollArea*>()->widget();
    // Inside the scroll area only part of the form can be seen. Growing it to its preferred
    // height, at the same width, brings the rest into the picture.
    form->resize(form->width(), form->sizeHint().height());
    QVERIFY(!WidgetSnapshot::saveLightAndDark(form, name + QStringLiteral("-form")).isEmpty());
}

QTEST_MAIN(tst_MenuBarPromptEditorView)
#include "tst_MenuBarPromptEditorView.moc"
