/*
 * Drives the library panel through synthetic mouse and key events and direct writes to the
 * picker's state, then reads back labels, row keys, routes and recorded effects: shares,
 * deliveries, clipboard writes. Each test builds its own LibraryFixture, so its data and fake
 * clock start fresh. The usual order is to prepare the store, call show(), act, call settle(),
 * then check, because rendering is queued. A store changed after show() needs refresh(), or
 * announce() when the moment before the render is what is tested.
 */
#include "support/LibraryFixture.h"

#include "UI/Common/ContentUnavailableView.h"
#include "UI/Common/LazyRowList.h"
#include "UI/Common/LineClampLabel.h"
#include "UI/Common/MaterialLineEdit.h"
#include "UI/Common/PlainButton.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/SmallButton.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/SkillEditorController.h"
#include "UI/Library/LibraryBrowserView.h"
#include "UI/Library/LibraryFillOverlay.h"
#include "UI/Library/LibraryResultsPane.h"
#include "UI/Library/LibraryRowView.h"
#include "UI/Library/LibrarySidebarView.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/NewItemMenuButton.h"
#include "UI/Picker/SignInStateView.h"

#include <QAction>
#include <QScrollBar>
#include <QStackedWidget>

// The library route driven as a person would, over a small library: the sidebar and its counts,
// the search, the rows and their actions, Fill & Copy with its keys, the share controls, and the
// bad inputs (refreshes that take rows away, a sign-out, a failing share, huge and foreign titles).
class tst_LibraryBrowserView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds the private slots by name and pairs each with its _data slot:
    // sidebarEntriesAndCounts runs once for each row the _data slot adds. Renaming one without the
    // other breaks the pairing, and QFETCH then finds no data.
    void sidebarEntriesAndCounts_data();
    void sidebarEntriesAndCounts();
    void choosingAnEntry_data();
    void choosingAnEntry();
    void contextMenus_data();
    void contextMenus();
    void selectedCategoryDisappears();
    void search_data();
    void search();
    void emptyStateButtons();
    void rowContent_data();
    void rowContent();
    void readiness_data();
    void readiness();
    void rowButtons_data();
    void rowButtons();
    void feedbackPushesTheSearchDown();
    void fillAndCopyWithTheKeyboard();
    void fillAndCopyDismissals_data();
    void fillAndCopyDismissals();
    void escapeLeavesTheLibrary();
    void header_data();
    void header();
    void bottomRow_data();
    void bottomRow();
    void onlyTheRunningShareShowsSharing();
    void lateShareFinishLeavesTheNewerShareShowing();
    void failingShare();
    void reRenderKeepsCaretSelectionFocusAndScroll();
    void refreshRemovingRows_data();
    void refreshRemovingRows();
    void signOutWhileOpen();
    void hugeAndForeignTitles();
    void markupInDataStaysText();
    void shareSurvivesReopeningThePanel();
    void onlyRowsNearTheViewportAreBuilt();
};

namespace {

// The helpers look the widget up on each call instead of keeping it, so a check made after a
// render sees the current one.
LibraryResultsPane* pane(LibraryFixture& l) { return l.library()->resultsPane(); }
LibrarySidebarView* sidebar(LibraryFixture& l) { return l.library()->sidebar(); }
// Gives null when the pane has no row for the key, which refreshRemovingRows uses as proof of
// removal. Callers that dereference the result at once must therefore name a row that is built,
// meaning one near the viewport.
LibraryRowView* row(LibraryFixture& l, const QString& key) { return pane(l)->row(key); }
// With no position given, QTest presses the centre of the widget.
void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
// Types text that QTest's key table has no key for (emoji, Arabic), as an input method commits it.
void typeText(QWidget* widget, const QString& text) { QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier); }

// "All=6,Prompts=4,..." of the sidebar as shown.
QString describeEntries(LibrarySidebarView* view) {
    // Entries stay in the order the sidebar gives them, so one string comparison checks order,
    // visibility and counts together.
    QStringList out;
    for (LibrarySidebarButton* entry : view->entries())
        if (!entry->isHidden()) out.append(entry->title() + QLatin1Char('=') + QString::number(entry->count()));
    return out.join(QLatin1Char(','));
}

// Hidden entries are not skipped here, unlike in describeEntries. Joining the titles makes a
// missing highlight ("") or a double one ("All,Skills") fail the comparison.
QString selectedEntries(LibrarySidebarView* view) {
    QStringList out;
    for (LibrarySidebarButton* entry : view->entries())
        if (entry->isSelected()) out.append(entry->title());
    return out.join(QLatin1Char(','));
}

// The keys of the list as the pane shows it ("" while it shows the empty state).
QString shownKeys(LibraryFixture& l) {
    // keys() covers the whole list, scrolled out of sight or not; builtKeys() is the much smaller
    // set that has widgets.
    return pane(l)->showsList() ? pane(l)->list()->keys().join(QLatin1Char(',')) : QString();
}

// A name other than the three fixed ones is taken as a category id, not a title: "c-writing"
// works, while "Writing" would make a filter for a category with that id. A typo in a data table
// is not reported here.
LibraryFilter filterNamed(const QString& name) {
    if (name == QLatin1String("All")) return LibraryFilter::all();
    if (name == QLatin1String("Prompts")) return LibraryFilter::prompts();
    if (name == QLatin1String("Skills")) return LibraryFilter::skills();
    return LibraryFilter::category(name);
}

} // namespace

void tst_LibraryBrowserView::sidebarEntriesAndCounts_data() {
    // The column types must match those in QFETCH, which stops the test on a mismatch.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("heading");
    // All is 4 prompts plus 2 skills, so 6. Writing and Code add up to 3, not 4, because p-orphan
    // belongs to no listed category.
    QTest::newRow("small library") << false << "All=6,Prompts=4,Skills=2,Writing=2,Code=1" << true;
    QTest::newRow("empty library: three entries at 0, no heading") << true << "All=0,Prompts=0,Skills=0" << false;
}

void tst_LibraryBrowserView::sidebarEntriesAndCounts() {
    QFETCH(bool, empty);
    QFETCH(QString, entries);
    QFETCH(bool, heading);
    LibraryFixture l;
    // Emptied before show(), so the first render already meets an empty library.
    if (empty) {
        l.f.library->categoryList.clear();
        l.f.library->promptList.clear();
        l.f.library->skillList.clear();
    }
    l.show();
    QCOMPARE(describeEntries(sidebar(l)), entries);
    QCOMPARE(sidebar(l)->categoriesHeading()->isVisible(), heading);
    QCOMPARE(sidebar(l)->width(), 158);
    // All is highlighted from the start, even when there is nothing to list.
    QCOMPARE(selectedEntries(sidebar(l)), QStringLiteral("All"));
    // Counts follow a refresh.
    l.f.library->skillList.append(LibraryFixture::skill(QStringLiteral("s-new"), QStringLiteral("New"), QStringLiteral("x")));
    l.refresh();
    // One skill was added: 2 + 1 = 3 in the small library, 0 + 1 = 1 in the emptied one.
    QCOMPARE(sidebar(l)->entry(LibraryFilter::skills())->count(), empty ? 1 : 3);
}

void tst_LibraryBrowserView::choosingAnEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("keys");
    // The key lists are compared as whole strings, so the order of the rows is part of what is
    // expected.
    QTest::newRow("Skills") << "Skills" << "Skills" << "skill:s-style,skill:s-tone";
    QTest::newRow("Prompts") << "Prompts" << "Prompts" << "prompt:p-letter,prompt:p-summary,prompt:p-review,prompt:p-orphan";
    // The entry is named by the category's id, while the heading shows its title.
    QTest::newRow("a category") << "c-writing" << "Writing" << "prompt:p-letter,prompt:p-summary";
    // The full list puts the prompts before the skills.
    QTest::newRow("All") << "All" << "All Library Items"
                         << "prompt:p-letter,prompt:p-summary,prompt:p-review,prompt:p-orphan,skill:s-style,skill:s-tone";
}

void tst_LibraryBrowserView::choosingAnEntry() {
    QFETCH(QString, entry);
    QFETCH(QString, title);
    QFETCH(QString, keys);
    LibraryFixture l;
    l.show();
    // libraryFilter is assigned to write it and called to read it, as are the picker's other state
    // members used here.
    l.picker().libraryFilter = LibraryFilter::prompts(); // start elsewhere than the entry chosen
    // For the Prompts row the starting filter above would already be the target, and the click
    // would prove nothing.
    if (entry == QLatin1String("Prompts")) l.picker().libraryFilter = LibraryFilter::all();
    l.settle();
    // The whole row is the hit area, the space between title and count included.
    LibrarySidebarButton* button = sidebar(l)->entry(filterNamed(entry));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 30, button->height() / 2));
    l.settle();
    QCOMPARE(l.picker().libraryFilter(), filterNamed(entry));
    // The joined string must equal a single title, so this also shows that the former entry lost
    // its highlight.
    QCOMPARE(selectedEntries(sidebar(l)), button->title());
    QCOMPARE(pane(l)->headingTitle()->fullText(), title);
    // The placeholder is the heading in lower case: "All Library Items" gives "Search all library
    // items...".
    QCOMPARE(pane(l)->searchField()->placeholderText(), QStringLiteral("Search ") + title.toLower() + QStringLiteral("..."));
    QCOMPARE(shownKeys(l), keys);
    // Changing the filter writes nothing into the search.
    QCOMPARE(l.picker().libraryQuery(), QString());
}

void tst_LibraryBrowserView::contextMenus_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("items");
    // The fixed entries have an empty menu, since they stand for no single thing that could be
    // shared.
    QTest::newRow("All") << "All" << QStringList{};
    QTest::newRow("Prompts") << "Prompts" << QStringList{};
    QTest::newRow("Skills") << "Skills" << QStringList{};
    QTest::newRow("a category") << "c-code" << QStringList{"Share Category"};
}

void tst_LibraryBrowserView::contextMenus() {
    QFETCH(QString, entry);
    QFETCH(QStringList, items);
    LibraryFixture l;
    l.show();
    QCOMPARE(sidebar(l)->contextMenuItems(filterNamed(entry)), items);
    // Also called for entries with an empty menu, where the request has to be ignored and the
    // share log must stay empty.
    sidebar(l)->shareFromContextMenu(filterNamed(entry));
    l.settle();
    // The log holds kind and id, so the c-code row expects "category:c-code".
    QCOMPARE(l.f.library->shares, items.isEmpty() ? QStringList{} : QStringList{QStringLiteral("category:") + entry});
    // Sharing from the menu does not choose the entry.
    QCOMPARE(l.picker().libraryFilter(), LibraryFilter::all());
}

void tst_LibraryBrowserView::selectedCategoryDisappears() {
    LibraryFixture l;
    l.show();
    l.picker().libraryFilter = LibraryFilter::category(QStringLiteral("c-writing"));
    l.settle();
    // The button exists while the chosen category is in the store; its absence is checked again
    // after the removal.
    QVERIFY(l.library()->categoryShareButton());
    // The first category is c-writing, the one just chosen.
    l.f.library->categoryList.removeFirst();
    l.refresh();
    // The filter keeps its id: nothing highlighted, "Category", no share, still its prompts.
    QCOMPARE(l.picker().libraryFilter(), LibraryFilter::category(QStringLiteral("c-writing")));
    // No fallback to All: an empty string means that no entry is highlighted.
    QCOMPARE(selectedEntries(sidebar(l)), QString());
    // All and Prompts keep their 6 and 4, because removing a category removes none of its prompts.
    QCOMPARE(describeEntries(sidebar(l)), QStringLiteral("All=6,Prompts=4,Skills=2,Code=1"));
    QCOMPARE(pane(l)->headingTitle()->fullText(), QStringLiteral("Category"));
    QCOMPARE(pane(l)->searchField()->placeholderText(), QStringLiteral("Search category..."));
    QVERIFY(!l.library()->categoryShareButton());
    // The prompts still carry the category id, and the filter matches on that id, so no category
    // record is needed to list them.
    QCOMPARE(shownKeys(l), QStringLiteral("prompt:p-letter,prompt:p-summary"));
    QVERIFY(sidebar(l)->contextMenuItems(LibraryFilter::category(QStringLiteral("c-writing"))).isEmpty());
}

void tst_LibraryBrowserView::search_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("scope");       // heading's right side while the list shows
    QTest::addColumn<QString>("description"); // the empty state's, when it shows
    // The description depends on the search, not on the filter: this text goes with an empty
    // query, the next one with a typed query that matches nothing.
    const QString sync = QStringLiteral("Your prompts and skills will appear here once they sync.");
    const QString again = QStringLiteral("Try another search or filter.");
    QTest::newRow("a title") << "All" << "summary" << "prompt:p-summary" << "Filtered" << "";
    // The query is stored as typed, with its three spaces, yet the list stays whole and the scope
    // says "Full library". Blank input is discounted when matching, not when storing.
    QTest::newRow("spaces only count as empty")
        << "All" << "   " << "prompt:p-letter,prompt:p-summary,prompt:p-review,prompt:p-orphan,skill:s-style,skill:s-tone"
        << "Full library" << "";
    QTest::newRow("no match") << "All" << "zebra" << "" << "" << again;
    // "diff" occurs in the text of p-review, not in its title "Code review", so the search has to
    // cover the body as well.
    QTest::newRow("a category's prompts only, never skills") << "c-code" << "diff" << "prompt:p-review" << "Filtered" << "";
    // "warm" likewise comes from the skill's text, as its title is "Friendly tone".
    QTest::newRow("skills") << "Skills" << "warm" << "skill:s-tone" << "Filtered" << "";
    QTest::newRow("a category without items, empty search") << "c-empty" << "" << "" << "" << sync;
}

void tst_LibraryBrowserView::search() {
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, scope);
    QFETCH(QString, description);
    LibraryFixture l;
    // Added for all rows of the table, though only the last one filters by it. It has to be in the
    // store before show().
    l.f.library->categoryList.append(LibraryFixture::category(QStringLiteral("c-empty"), QStringLiteral("Empty"), 2));
    l.show();
    l.picker().libraryFilter = filterNamed(filter);
    l.settle();
    MaterialLineEdit* field = pane(l)->searchField();
    // The field takes no focus by itself.
    QVERIFY(!field->hasFocus());
    // QTest delivers the keys straight to the widget named, so the field need not have focus. An
    // empty string sends none, which leaves the query empty.
    QTest::keyClicks(field, typed);
    l.settle();
    QCOMPARE(l.picker().libraryQuery(), typed);
    QCOMPARE(shownKeys(l), keys);
    // The scope label is checked only with the list and the description only with the empty state,
    // since the pane shows one or the other.
    if (!keys.isEmpty()) QCOMPARE(pane(l)->headingScope()->fullText(), scope);
    else QCOMPARE(pane(l)->emptyState()->descriptionLabel()->fullText(), description);
}

void tst_LibraryBrowserView::emptyStateButtons() {
    LibraryFixture l;
    l.show();
    // The query is set through the picker instead of being typed, so the field has to follow the
    // state; its text is checked further down.
    l.picker().libraryQuery = QStringLiteral("zebra");
    l.settle();
    QVERIFY(pane(l)->emptyState()->isVisible());
    QCOMPARE(pane(l)->emptyState()->titleLabel()->fullText(), QStringLiteral("No library items found"));
    click(pane(l)->newPromptButton());
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::newPrompt);
    // The return route is recorded when the editor opens. Without it, cancelling would not know to
    // come back to the library.
    QCOMPARE(l.picker().editorReturnRoute(), PickerPanelRoute::library);
    // Leaving the editor comes back to the library, its search kept.
    l.picker().editorCancelled();
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::library);
    QCOMPARE(pane(l)->searchField()->text(), QStringLiteral("zebra"));
    // The skill editor is a window of its own, not a route of the panel, so this button closes the
    // panel where the prompt button changed the route.
    click(pane(l)->newSkillButton());
    l.settle();
    QCOMPARE(l.f.dismissed, 1); // the panel closes first
    QWidget* window = SkillEditorController::shared().window();
    QVERIFY(window && window->isVisible());
    // The controller is shared by the whole process and outlives the fixture, so the window is
    // hidden here to keep it out of the tests that follow.
    window->hide();
}

void tst_LibraryBrowserView::rowContent_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("preview");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("marker");
    // The stored text has a line break after "Dear {{name}},", as the copy in
    // fillAndCopyWithTheKeyboard shows. The preview turns it into a space to keep the text running
    // on.
    QTest::newRow("prompt with placeholders, its category")
        << "prompt:p-letter" << "Cover letter" << "Dear {{name}}, I am writing about the {{role}} position. {{name}}, thank you."
        << "Writing" << true;
    QTest::newRow("prompt without placeholders") << "prompt:p-review" << "Code review"
                                                 << "Review this diff for bugs and unclear names." << "Code" << false;
    QTest::newRow("prompt whose category is gone: no label")
        << "prompt:p-orphan" << "Travel plan" << "Plan a three-day trip to {{city}}." << "" << true;
    QTest::newRow("skill with a source file") << "skill:s-style" << "House style" << "Write in plain English." << "style.md" << false;
    // No source name falls back to "Skill", whereas the next row has a name that is present but
    // empty, and that one is shown as it is. The two cases must not be merged.
    QTest::newRow("skill without one") << "skill:s-tone" << "Friendly tone" << "Keep it warm and brief." << "Skill" << false;
    QTest::newRow("skill whose stored name is empty") << "skill:s-blank" << "Blank source" << "x" << "" << false;
}

void tst_LibraryBrowserView::rowContent() {
    QFETCH(QString, key);
    QFETCH(QString, title);
    QFETCH(QString, preview);
    QFETCH(QString, label);
    QFETCH(bool, marker);
    LibraryFixture l;
    // The extra skill is appended for all rows of the table, though only the last one looks at it.
    l.f.library->skillList.append(LibraryFixture::skill(QStringLiteral("s-blank"), QStringLiteral("Blank source"),
                                                        QStringLiteral("x"), QString()));
    l.show();
    LibraryRowView* r = row(l, key);
    // Stops here with the key in the message; the lines below dereference the row.
    QVERIFY2(r, qPrintable(key));
    QCOMPARE(r->titleLabel()->fullText(), title);
    QCOMPARE(r->previewLabel()->text(), preview);
    QCOMPARE(r->actionLabel()->fullText(), label);
    // The marker may be null for an item without placeholders, so the pointer is tested before its
    // visibility.
    QCOMPARE(r->placeholderMarker() && r->placeholderMarker()->isVisible(), marker);
    QCOMPARE(r->shareButton()->toolTip(), key.startsWith(QLatin1String("prompt")) ? QStringLiteral("Share Prompt")
                                                                                  : QStringLiteral("Share Skill"));
    // The share target has the same "prompt:id" form as the row key, so a running share can be
    // matched to its button by comparing strings.
    QCOMPARE(r->shareButton()->targetID(), key);
    // A changed item under the same key updates the row in place.
    l.f.library->promptList[0].title = QStringLiteral("Cover letter, short");
    l.f.library->promptList[0].text = QStringLiteral("No placeholders now");
    l.refresh();
    // The same pointer means the widget was reused. For rows other than p-letter this shows that a
    // change to one item does not rebuild its neighbours.
    QCOMPARE(row(l, key), r);
    if (key == QLatin1String("prompt:p-letter")) {
        QCOMPARE(r->titleLabel()->fullText(), QStringLiteral("Cover letter, short"));
        // The marker still exists but is hidden once the new text has no placeholders.
        QVERIFY(!r->placeholderMarker()->isVisible());
    }
}

void tst_LibraryBrowserView::readiness_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ready");
    QTest::newRow("a text field captured") << "field" << true;
    QTest::newRow("no field captured") << "none" << false;
    QTest::newRow("a password field") << "password" << false;
    QTest::newRow("event posting not granted") << "no posting" << false;
}

void tst_LibraryBrowserView::readiness() {
    QFETCH(QString, target);
    QFETCH(bool, ready);
    // The first argument signs the user in, the second provides a captured text field.
    LibraryFixture l(true, target != QLatin1String("none"));
    // The role is an ordinary text field; the subrole AXSecureTextField is what macOS
    // accessibility uses to mark a password field. Readiness must look at the subrole too.
    if (target == QLatin1String("password"))
        l.state->focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                                 l.f.editor, nullptr, QStringLiteral("AXTextField"),
                                                                 QStringLiteral("AXSecureTextField"), l.f.time->now());
    // The permission is withdrawn after the fixture was built, so the state has to read it again
    // before the first render.
    if (target == QLatin1String("no posting")) {
        l.f.eventPosting->granted = false;
        l.state->refreshPermissions();
    }
    l.show();
    for (const QString& key : pane(l)->list()->builtKeys()) {
        LibraryRowView* r = row(l, key);
        // Copying works without a target, so the button is reworded and never disabled, while
        // Insert is disabled.
        QCOMPARE(r->copyButton()->text(), ready ? QStringLiteral("Copy") : QStringLiteral("Copy Instead"));
        QCOMPARE(r->insertButton()->isEnabled(), ready);
        QVERIFY(r->copyButton()->isEnabled());
    }
    // Guards the loop above: with no rows built it would pass without having checked anything.
    QVERIFY(pane(l)->list()->builtKeys().size() >= 4);
    // A permission granted meanwhile shows at once (the permissions service's announcement).
    if (target == QLatin1String("no posting")) {
        l.f.eventPosting->granted = true;
        // Goes through the permissions service itself, not refreshPermissions() on the state, so
        // the rows change only if the view hears the announcement.
        l.state->permissions().refresh();
        l.settle();
        for (const QString& key : pane(l)->list()->builtKeys()) QVERIFY(row(l, key)->insertButton()->isEnabled());
    }
}

void tst_LibraryBrowserView::rowButtons_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("button");
    // An empty value here or in the clipboard column means that the effect must not happen at all.
    QTest::addColumn<QString>("delivered"); // text handed to the insertion
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<bool>("overlay");
    QTest::newRow("prompt Insert: the text as written, placeholders kept")
        << "prompt:p-orphan" << "insert" << "Plan a three-day trip to {{city}}." << "" << false;
    QTest::newRow("skill Insert") << "skill:s-style" << "insert" << "Write in plain English." << "" << false;
    QTest::newRow("prompt Copy without placeholders: at once")
        << "prompt:p-review" << "copy" << "" << "Review this diff for bugs and unclear names." << false;
    // Both texts are empty because opening the card neither delivers nor copies; the copy waits
    // until the fields are confirmed.
    QTest::newRow("prompt Copy with placeholders: Fill & Copy opens") << "prompt:p-letter" << "copy" << "" << "" << true;
    QTest::newRow("skill Copy") << "skill:s-tone" << "copy" << "" << "Keep it warm and brief." << false;
}

void tst_LibraryBrowserView::rowButtons() {
    QFETCH(QString, key);
    QFETCH(QString, button);
    QFETCH(QString, delivered);
    QFETCH(QString, clipboard);
    QFETCH(bool, overlay);
    LibraryFixture l;
    l.show();
    LibraryRowView* r = row(l, key);
    // The cast gives both branches of the conditional a common type, as the two buttons may be of
    // different classes.
    click(button == QLatin1String("insert") ? static_cast<QWidget*>(r->insertButton()) : r->copyButton());
    l.settle();
    // The list is tested for being empty before its first call is read, so a row that delivers
    // nothing compares as "".
    QCOMPARE(l.f.delivery->calls.isEmpty() ? QString() : l.f.delivery->calls[0].rendered.text, delivered);
    QCOMPARE(l.f.clipboardText(), clipboard);
    QCOMPARE(l.library()->fillOverlay()->isVisible(), overlay);
    QVERIFY(!l.state->activeVariablePrompt()); // the library never opens the picker's form
    // Takes what follows the first colon: "prompt:p-orphan" gives "p-orphan". The hub stores bare
    // ids and keeps prompts and skills in separate members.
    const QString id = key.section(QLatin1Char(':'), 1);
    if (key.startsWith(QLatin1String("prompt"))) QCOMPARE(l.state->selectedPromptID(), std::optional<QString>(id));
    else QCOMPARE(l.state->selectedSkillID(), std::optional<QString>(id));
    // A successful insert closes the panel; a copy leaves it open with its message.
    QCOMPARE(l.f.dismissed, delivered.isEmpty() ? 0 : 1);
    // The message is the same for a copied skill, so the skill Copy row expects the word "Prompt"
    // as well.
    if (!clipboard.isEmpty())
        QCOMPARE(pane(l)->feedbackView()->messageLabel()->fullText(), QStringLiteral("Prompt copied to clipboard."));
}

void tst_LibraryBrowserView::feedbackPushesTheSearchDown() {
    LibraryFixture l;
    l.show();
    // A widget's own y is relative to its parent, so the position is mapped to the whole view;
    // otherwise a shift of the parent would go unnoticed.
    const int before = pane(l)->searchField()->mapTo(l.view.get(), QPoint()).y();
    QVERIFY(!pane(l)->feedbackView()->isVisible());
    click(row(l, QStringLiteral("skill:s-tone"))->copyButton());
    l.settle();
    QVERIFY(pane(l)->feedbackView()->isVisible());
    const int after = pane(l)->searchField()->mapTo(l.view.get(), QPoint()).y();
    // The field moves by the message's height plus a gap of 8 pixels: a message 40 high would
    // shift it by 48. While hidden, the message takes up neither height nor gap.
    QCOMPARE(after - before, pane(l)->feedbackView()->height() + 8);
}

void tst_LibraryBrowserView::fillAndCopyWithTheKeyboard() {
    LibraryFixture l;
    l.show();
    click(row(l, QStringLiteral("prompt:p-letter"))->copyButton());
    l.settle();
    LibraryFillOverlay* overlay = l.library()->fillOverlay();
    QVERIFY(overlay->isVisible());
    // {{name}} occurs twice in the prompt but gets one field, and the fields follow the order of
    // first appearance.
    QCOMPARE(overlay->fieldNames(), (QStringList{QStringLiteral("name"), QStringLiteral("role")}));
    QCOMPARE(overlay->promptTitle()->fullText(), QStringLiteral("Cover letter"));
    QCOMPARE(overlay->card()->cardRect().width(), 360.0);
    // The first field has the focus; typing goes in, Tab moves on, Return copies.
    QList<MaterialLineEdit*> fields = overlay->fields();
    QVERIFY(fields[0]->hasFocus());
    QCOMPARE(fields[0]->placeholderText(), QStringLiteral("Value"));
    QTest::keyClicks(fields[0], QStringLiteral("Ada"));
    QTest::keyClicks(fields[1], QStringLiteral("editor"));
    l.settle();
    // Typed values are kept in the picker by placeholder name, not by field position.
    QCOMPARE(l.picker().libraryFillValues().value(QStringLiteral("name")), QStringLiteral("Ada"));
    // A re-render while typing keeps the caret where it is.
    fields[1]->setCursorPosition(2);
    // The caret stands at 2 in "editor". Setting a line edit's text again moves its caret to the
    // end, here 6, so a render must leave a field that already holds the right text alone.
    l.refresh();
    QCOMPARE(fields[1]->cursorPosition(), 2);
    QTest::keyClick(fields[1], Qt::Key_Return);
    l.settle();
    // The single value for "name" fills both places, and the copy keeps the line break that the
    // preview flattens.
    QCOMPARE(l.f.clipboardText(), QStringLiteral("Dear Ada,\nI am writing about the editor position. Ada, thank you."));
    QVERIFY(!overlay->isVisible());
    QCOMPARE(l.picker().route(), PickerPanelRoute::library);
    QCOMPARE(pane(l)->feedbackView()->messageLabel()->fullText(), QStringLiteral("Prompt copied to clipboard."));
}

void tst_LibraryBrowserView::fillAndCopyDismissals_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("a click on the backdrop") << "backdrop";
    QTest::newRow("the close button") << "close";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
}

void tst_LibraryBrowserView::fillAndCopyDismissals() {
    QFETCH(QString, way);
    LibraryFixture l;
    l.show();
    click(row(l, QStringLiteral("prompt:p-letter"))->copyButton());
    l.settle();
    LibraryFillOverlay* overlay = l.library()->fillOverlay();
    QTest::keyClicks(overlay->fields()[0], QStringLiteral("Ada"));
    // (6, 6) lies near the overlay's top left corner, away from the card, so the press lands on
    // the backdrop.
    if (way == QLatin1String("backdrop")) QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(6, 6));
    if (way == QLatin1String("close")) click(overlay->closeButton());
    if (way == QLatin1String("cancel")) click(overlay->cancelButton());
    // Sent to a field inside the card, where the key must be used up before it reaches the
    // library, which would otherwise take it as leaving the route.
    if (way == QLatin1String("escape")) QTest::keyClick(overlay->fields()[0], Qt::Key_Escape);
    l.settle();
    QVERIFY(!overlay->isVisible());
    // Hiding the overlay is not enough: a prompt left in the state would bring the card back on a
    // later render.
    QVERIFY(!l.picker().libraryFillPrompt());
    QCOMPARE(l.f.clipboardWrites(), 0);
    // No result is recorded either, so a dismissal leaves no message in the pane.
    QVERIFY(!l.state->lastInsertionResult());
    // Escape closed only the card: the route stays, and a later visit shows no card pending.
    QCOMPARE(l.picker().route(), PickerPanelRoute::library);
    l.picker().route = PickerPanelRoute::picker;
    l.settle();
    l.picker().route = PickerPanelRoute::library;
    l.settle();
    QVERIFY(!overlay->isVisible());
    // Reopened for the same prompt, the fields start empty.
    click(row(l, QStringLiteral("prompt:p-letter"))->copyButton());
    l.settle();
    // "Ada" was typed before the dismissal, so an empty field shows that the old values were
    // dropped.
    QCOMPARE(overlay->fields()[0]->text(), QString());
}

void tst_LibraryBrowserView::escapeLeavesTheLibrary() {
    LibraryFixture l;
    l.show();
    QTest::keyClicks(pane(l)->searchField(), QStringLiteral("mee"));
    // With no card open, the same key that closes Fill & Copy leads out of the library.
    QTest::keyClick(pane(l)->searchField(), Qt::Key_Escape);
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::picker);
    // The search survives the way out and back while the panel stays open.
    l.picker().route = PickerPanelRoute::library;
    l.settle();
    QCOMPARE(pane(l)->searchField()->text(), QStringLiteral("mee"));
    // The second way out, tried with the search still filled in.
    click(l.library()->backButton());
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::picker);
}

void tst_LibraryBrowserView::header_data() {
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("newEnabled");
    QTest::newRow("signed in") << true << true;
    QTest::newRow("signed out: New disabled, Back, Settings... and Quit work") << false << false;
}

void tst_LibraryBrowserView::header() {
    QFETCH(bool, signedIn);
    QFETCH(bool, newEnabled);
    LibraryFixture l(signedIn);
    // Set before show(), so the sync label has to be right on the first render, signed in or not.
    l.f.library->syncState = SyncState::loading();
    l.show();
    QCOMPARE(l.library()->syncLabel()->fullText(), QStringLiteral("Syncing..."));
    QCOMPARE(l.library()->newMenuButton()->isEnabled(), newEnabled);
    // Compares two truth values: the sign-in page is current exactly when the user is signed out.
    QCOMPARE(l.library()->bodyStack()->currentWidget() == l.library()->signInStateView(), !signedIn);
    if (signedIn) {
        // A pending Fill & Copy prompt is planted directly in the state to show that opening the
        // editor clears it. Left in place, the card would reappear on return.
        l.picker().libraryFillPrompt = l.f.library->promptList[0];
        l.library()->newMenuButton()->newPromptAction()->trigger();
        l.settle();
        QCOMPARE(l.picker().route(), PickerPanelRoute::newPrompt);
        QCOMPARE(l.picker().editorReturnRoute(), PickerPanelRoute::library);
        QVERIFY(!l.picker().libraryFillPrompt());
        // Goes back to the library, as the steps below need its header whether or not the editor
        // was opened.
        l.picker().route = PickerPanelRoute::library;
        l.settle();
    }
    click(l.library()->settingsButton());
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::settings);
    l.picker().route = PickerPanelRoute::library;
    l.settle();
    click(l.library()->quitButton());
    // The fixture counts the request instead of ending the process, and the count is there without
    // a settle().
    QCOMPARE(l.quits, 1);
    click(l.library()->backButton());
    l.settle();
    QCOMPARE(l.picker().route(), PickerPanelRoute::picker);
}

void tst_LibraryBrowserView::bottomRow_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("count");
    // The word is singular for exactly 1, so zero takes the plural too.
    QTest::newRow("all") << "All" << "" << "6 items";
    QTest::newRow("one") << "c-code" << "" << "1 item";
    QTest::newRow("two") << "Skills" << "" << "2 items";
    QTest::newRow("none") << "All" << "zebra" << "0 items";
}

void tst_LibraryBrowserView::bottomRow() {
    QFETCH(QString, filter);
    QFETCH(QString, query);
    QFETCH(QString, count);
    LibraryFixture l;
    l.show();
    l.picker().libraryFilter = filterNamed(filter);
    l.picker().libraryQuery = query;
    l.settle();
    QCOMPARE(l.library()->countLabel()->fullText(), count);
    // With a configuration issue the sign-in piece shows, and the count still counts the list.
    l.state->configurationIssue = QStringLiteral("Kestavine is missing its Firebase configuration.");
    l.settle();
    // The user is signed in here, so the sign-in page is chosen because of the issue alone.
    QCOMPARE(l.library()->bodyStack()->currentWidget(), l.library()->signInStateView());
    QCOMPARE(l.library()->countLabel()->fullText(), count);
}

void tst_LibraryBrowserView::onlyTheRunningShareShowsSharing() {
    LibraryFixture l;
    // The share stays running until the fixture's clock is advanced by 2000 ms, so the checks in
    // between do not depend on real time.
    l.f.library->shareDelay = std::chrono::milliseconds(2000);
    l.show();
    l.picker().libraryFilter = LibraryFilter::category(QStringLiteral("c-writing"));
    l.settle();
    click(row(l, QStringLiteral("prompt:p-summary"))->shareButton());
    l.settle();
    ShareButton* running = row(l, QStringLiteral("prompt:p-summary"))->shareButton();
    ShareButton* other = row(l, QStringLiteral("prompt:p-letter"))->shareButton();
    // Present because the chosen filter is a category; it is the third kind of share control
    // beside the rows and the sidebar menu.
    ShareButton* category = l.library()->categoryShareButton();
    QVERIFY(category);
    QCOMPARE(running->text(), QStringLiteral("Sharing"));
    QVERIFY(running->showsProgress());
    // One share blocks all controls, but only the one whose target is running changes its label
    // and shows progress.
    for (ShareButton* button : {running, other, category}) QVERIFY(!button->isEnabled());
    for (ShareButton* button : {other, category}) {
        QCOMPARE(button->text(), QStringLiteral("Share"));
        QVERIFY(!button->showsProgress());
    }
    // A second request while one runs is dropped, from any control.
    QVERIFY(!l.picker().shareResult(PickerResult::prompt(l.f.library->promptList[0])));
    // This call reports nothing back, so the proof that it was dropped is the share log below,
    // which holds p-summary alone.
    sidebar(l)->shareFromContextMenu(LibraryFilter::category(QStringLiteral("c-code")));
    l.settle();
    l.f.advance(2000);
    l.settle();
    QCOMPARE(l.f.library->shares, QStringList{QStringLiteral("prompt:p-summary")});
    for (ShareButton* button : {running, other, category}) {
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Share"));
    }
    // The link reaches the clipboard only when the share has finished.
    QCOMPARE(l.f.clipboardText(), l.f.library->shareURL.toString());
    QVERIFY(l.state->shareConfirmation());
    QVERIFY(l.view->shareBanner());
    QCOMPARE(pane(l)->feedbackView()->messageLabel()->fullText(), QStringLiteral("Share link copied to clipboard."));
}

void tst_LibraryBrowserView::lateShareFinishLeavesTheNewerShareShowing() {
    LibraryFixture l;
    l.f.library->shareDelay = std::chrono::milliseconds(1000);
    l.show();
    click(row(l, QStringLiteral("prompt:p-review"))->shareButton());
    l.settle();
    // Another share takes the key over while the first still runs (as a cleared gate allows).
    l.state->shareGate().sharingTargetID = std::nullopt;
    // The delays overlap on purpose: the first share ends at 1000 ms, the second at 3000 ms. A
    // share that finishes may release the gate only if the gate still holds its own target.
    l.f.library->shareDelay = std::chrono::milliseconds(3000);
    QVERIFY(l.picker().shareResult(PickerResult::skill(l.f.library->skillList[0])));
    l.settle();
    // At 1500 ms the first share is over and the second is not. If the first had cleared the key
    // regardless, s-style would read "Share" and p-review would be enabled.
    l.f.advance(1500);
    l.settle();
    QCOMPARE(row(l, QStringLiteral("skill:s-style"))->shareButton()->text(), QStringLiteral("Sharing"));
    QCOMPARE(row(l, QStringLiteral("prompt:p-review"))->shareButton()->text(), QStringLiteral("Share"));
    QVERIFY(!row(l, QStringLiteral("prompt:p-review"))->shareButton()->isEnabled());
    // 3500 ms in total, past the end of the second share.
    l.f.advance(2000);
    l.settle();
    QVERIFY(row(l, QStringLiteral("prompt:p-review"))->shareButton()->isEnabled());
}

void tst_LibraryBrowserView::failingShare() {
    LibraryFixture l;
    l.f.library->shareError = QStringLiteral("Missing or insufficient permissions.");
    l.show();
    // Puts known text on the clipboard first, so that an unwanted write by the failing share would
    // show.
    l.f.setClipboardText(QStringLiteral("what the user had"));
    click(row(l, QStringLiteral("skill:s-style"))->shareButton());
    l.settle();
    InsertionFeedbackView* feedback = pane(l)->feedbackView();
    QVERIFY(feedback->isVisible());
    // The store's own error text is appended to a fixed beginning.
    QCOMPARE(feedback->messageLabel()->fullText(), QStringLiteral("Couldn't create share link: Missing or insufficient permissions."));
    QCOMPARE(feedback->symbol()->symbol(), QStringLiteral("exclamationmark.triangle.fill"));
    QVERIFY(!feedback->recoveryButton()->isVisible());
    QVERIFY(!l.view->shareBanner());
    QCOMPARE(l.f.clipboardText(), QStringLiteral("what the user had"));
    // A failure has to release the gate too, or no further share could start.
    QVERIFY(row(l, QStringLiteral("skill:s-style"))->shareButton()->isEnabled());
    QCOMPARE(row(l, QStringLiteral("skill:s-style"))->shareButton()->text(), QStringLiteral("Share"));
}

void tst_LibraryBrowserView::reRenderKeepsCaretSelectionFocusAndScroll() {
    LibraryFixture l;
    // The number is padded to three digits, so the ids run from p000 to p199, and the titles all
    // match the search typed below.
    for (int i = 0; i < 200; ++i)
        l.f.library->promptList.append(LibraryFixture::prompt(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                                                              QStringLiteral("Meeting %1").arg(i), QStringLiteral("Notes %1").arg(i),
                                                              QStringLiteral("c-writing")));
    l.show();
    MaterialLineEdit* field = pane(l)->searchField();
    QTest::keyClicks(field, QStringLiteral("meeting"));
    l.settle();
    // Three characters from index 1 of "meeting" are "eet", the text expected after the renders.
    field->setSelection(1, 3);
    QScrollBar* bar = pane(l)->list()->verticalScrollBar();
    // The scroll bar clamps to its maximum, so the list must be long enough for the value 1500 to
    // be kept.
    QVERIFY(bar->maximum() > 2000);
    bar->setValue(1500);
    l.settle();
    const QString firstBuilt = pane(l)->list()->builtKeys().first();
    LibraryRowView* focusedRow = row(l, pane(l)->list()->builtKeys().at(2));
    // Takes the focus away from the search field, so the field has to keep its selection without
    // having focus.
    focusedRow->copyButton()->setFocus();
    // A sync, a change of the hub and a change of the picker's state all re-render.
    l.refresh();
    // Changes to the hub and to the picker arrive by different signals than the store's refresh;
    // none of them may reset the scroll position or replace the focused row.
    l.state->selectedCategoryID = QStringLiteral("c-code");
    l.picker().editorReturnRoute = PickerPanelRoute::library;
    l.settle();
    QCOMPARE(bar->value(), 1500);
    QCOMPARE(pane(l)->list()->builtKeys().first(), firstBuilt);
    // Holds only if the widget itself survived, because a rebuilt row would come without focus.
    QVERIFY(focusedRow->copyButton()->hasFocus());
    QCOMPARE(field->selectionStart(), 1);
    QCOMPARE(field->selectedText(), QStringLiteral("eet"));
    // A new search starts the list at its top.
    QTest::keyClick(field, Qt::Key_End);
    // End drops the selection, so Backspace removes just the last letter. "meetin" still matches
    // the same 200 titles, so the jump to 0 comes from the changed query and not from a shorter
    // list.
    QTest::keyClick(field, Qt::Key_Backspace);
    l.settle();
    QCOMPARE(bar->value(), 0);
}

void tst_LibraryBrowserView::refreshRemovingRows_data() {
    QTest::addColumn<QString>("removed");
    QTest::newRow("the row under the pointer") << "hovered";
    QTest::newRow("the row being shared") << "shared";
    QTest::newRow("the category being shared") << "category";
}

void tst_LibraryBrowserView::refreshRemovingRows() {
    QFETCH(QString, removed);
    LibraryFixture l;
    l.f.library->shareDelay = std::chrono::milliseconds(1000);
    l.show();
    // A QPointer turns null when the row is destroyed, so the test can tell a deleted row from one
    // that is still there.
    QPointer<LibraryRowView> gone = row(l, QStringLiteral("prompt:p-summary"));
    if (removed == QLatin1String("hovered")) QTest::mouseMove(gone->insertButton());
    if (removed == QLatin1String("shared")) click(gone->shareButton());
    if (removed == QLatin1String("category")) {
        l.picker().libraryFilter = LibraryFilter::category(QStringLiteral("c-writing"));
        l.settle();
        click(l.library()->categoryShareButton());
        // Removed while its share runs. The picker's filter keeps the id, so the pane goes on
        // listing the prompts of c-writing.
        l.f.library->categoryList.removeFirst();
    }
    l.settle();
    // Index 1 is p-summary, the row held in gone; p-letter stays at index 0 for the last step.
    l.f.library->promptList.removeAt(1);
    // Only announces the change. No settle() follows, so the old row is still on screen while its
    // item has left the store.
    l.f.library->announce();
    // Before the queued render: the stale row's buttons act on nothing.
    QVERIFY(gone);
    gone->insertButton()->click();
    gone->copyButton()->click();
    l.settle();
    QVERIFY(l.f.delivery->calls.isEmpty());
    QCOMPARE(l.f.clipboardWrites(), 0);
    // The list may delete the row or keep it hidden; both count as gone.
    QVERIFY(!gone || gone->isHidden());
    QVERIFY(!row(l, QStringLiteral("prompt:p-summary")));
    if (removed == QLatin1String("category")) QVERIFY(!l.library()->categoryShareButton());
    // The share that was running ends as usual and every control comes back.
    l.f.advance(1000);
    l.settle();
    QVERIFY(!l.picker().sharingTargetID());
    // In the hovered case no share was running, and the controls must simply have stayed enabled.
    for (const QString& key : pane(l)->list()->builtKeys()) QVERIFY(row(l, key)->shareButton()->isEnabled());
    // The rows left work.
    QVERIFY(row(l, QStringLiteral("prompt:p-letter")));
    click(row(l, QStringLiteral("prompt:p-letter"))->insertButton());
    l.settle();
    // Exactly one delivery also confirms that the presses on the stale row were not merely
    // delayed.
    QCOMPARE(l.f.delivery->calls.size(), 1);
}

void tst_LibraryBrowserView::signOutWhileOpen() {
    LibraryFixture l;
    l.show();
    // Opens the Fill & Copy card so that the sign-out has one to close.
    click(row(l, QStringLiteral("prompt:p-letter"))->copyButton());
    l.settle();
    QVERIFY(l.library()->fillOverlay()->isVisible());
    QPointer<LibraryRowView> stale = row(l, QStringLiteral("skill:s-tone"));
    // The real store empties its lists as the user leaves.
    l.f.library->categoryList.clear();
    l.f.library->promptList.clear();
    l.f.library->skillList.clear();
    // No settle() before the presses below: they reach a row built for the former user while the
    // render is still queued.
    l.state->signOut();
    QVERIFY(stale);
    stale->copyButton()->click();
    stale->insertButton()->click();
    l.settle();
    QCOMPARE(l.f.clipboardWrites(), 0);
    QVERIFY(l.f.delivery->calls.isEmpty());
    QCOMPARE(l.library()->bodyStack()->currentWidget(), l.library()->signInStateView());
    QVERIFY(l.library()->signInStateView()->isVisible());
    QVERIFY(!l.library()->fillOverlay()->isVisible());
    // Cleared in the state as well as hidden, so the card cannot come back after the next sign-in.
    QVERIFY(!l.picker().libraryFillPrompt());
    // The list is emptied too, not just covered by the sign-in page.
    QVERIFY(pane(l)->list()->builtKeys().isEmpty());
    QVERIFY(!l.library()->newMenuButton()->isEnabled());
    QCOMPARE(l.library()->countLabel()->fullText(), QStringLiteral("0 items"));
}

void tst_LibraryBrowserView::hugeAndForeignTitles() {
    LibraryFixture l;
    // 1 << 20 is 1,048,576 characters, without a space at which a line could break.
    const QString megabyte(1 << 20, QLatin1Char('m'));
    // Prepended so that its row is at the top and therefore built. The placeholder stands at the
    // very end, so finding it means scanning the whole text.
    l.f.library->promptList.prepend(LibraryFixture::prompt(QStringLiteral("p-huge"), megabyte, megabyte + QStringLiteral("{{x}}"),
                                                           QStringLiteral("c-code")));
    l.f.library->promptList.append(LibraryFixture::prompt(QStringLiteral("p-rtl"), QStringLiteral("رسالة شكر"),
                                                          QStringLiteral("اكتب رسالة شكر"), QStringLiteral("c-writing")));
    l.f.library->skillList.append(LibraryFixture::skill(QStringLiteral("s-emoji"), QStringLiteral("🎉 Launch 🚀"),
                                                        QStringLiteral("Celebrate 🎉")));
    l.show();
    LibraryRowView* huge = row(l, QStringLiteral("prompt:p-huge"));
    QVERIFY(huge);
    // fullText() keeps the title whole, while text() is the shortened form that is drawn; the next
    // checks bound that form and the tool tip.
    QCOMPARE(huge->titleLabel()->fullText().size(), megabyte.size());
    QVERIFY(huge->titleLabel()->text().size() < 400);  // what is drawn: one elided line
    QVERIFY(huge->titleLabel()->toolTip().size() <= 1001);
    // 107 letters and three dots make a preview of 110 characters.
    QCOMPARE(huge->previewLabel()->text(), QString(107, QLatin1Char('m')) + QStringLiteral("..."));
    QVERIFY(huge->height() < 200);
    // Searching finds the scripts, copying the huge one opens its one field.
    typeText(pane(l)->searchField(), QStringLiteral("🎉"));
    l.settle();
    QCOMPARE(shownKeys(l), QStringLiteral("skill:s-emoji"));
    pane(l)->searchField()->clear();
    typeText(pane(l)->searchField(), QStringLiteral("شكر"));
    l.settle();
    QCOMPARE(shownKeys(l), QStringLiteral("prompt:p-rtl"));
    // Clears the search through the state, so that the huge prompt is listed again.
    l.picker().libraryQuery = QString();
    l.settle();
    click(row(l, QStringLiteral("prompt:p-huge"))->copyButton());
    l.settle();
    QCOMPARE(l.library()->fillOverlay()->fieldNames(), QStringList{QStringLiteral("x")});
    // Return in an empty field is accepted, and {{x}} is replaced by nothing. What remains is the
    // million letters, which is what the clipboard must hold.
    QTest::keyClick(l.library()->fillOverlay()->fields()[0], Qt::Key_Return);
    l.settle();
    QCOMPARE(l.f.clipboardText(), megabyte);
}

void tst_LibraryBrowserView::markupInDataStaysText() {
    LibraryFixture l;
    // The 80 letters at the end make the text too wide for its labels, which is what brings up the
    // tool tips checked below.
    const QString markup = QStringLiteral("<b>Bold</b> & <img src=\"x.png\"> <a href=\"https://example.com\">link</a> ") +
                           QString(80, QLatin1Char('w'));
    l.f.library->categoryList.append(LibraryFixture::category(QStringLiteral("c-markup"), markup, 3));
    l.f.library->promptList.prepend(LibraryFixture::prompt(QStringLiteral("p-markup"), markup, markup, QStringLiteral("c-markup")));
    l.show();
    LibraryRowView* r = row(l, QStringLiteral("prompt:p-markup"));
    // Plain text is set explicitly, since a QLabel left on automatic detection would render such a
    // title as rich text.
    QCOMPARE(r->titleLabel()->textFormat(), Qt::PlainText);
    QVERIFY(r->titleLabel()->text().startsWith(QStringLiteral("<b>Bold</b>")));
    QVERIFY(r->previewLabel()->text().startsWith(QStringLiteral("<b>Bold</b>")));
    QCOMPARE(r->actionLabel()->fullText(), markup);
    // Elided, the whole text is in the tool tip, escaped so it is not rendered as markup.
    for (const QString& tip : {r->titleLabel()->toolTip(), sidebar(l)->entry(LibraryFilter::category(QStringLiteral("c-markup")))->toolTip()}) {
        // Tool tips detect rich text by themselves and have no plain text setting here, so the
        // data has to be escaped: "<b>" becomes "&lt;b&gt;".
        QVERIFY2(tip.contains(QStringLiteral("&lt;b&gt;Bold&lt;/b&gt;")), qPrintable(tip));
        QVERIFY(!tip.contains(QStringLiteral("<b>")));
    }
}

void tst_LibraryBrowserView::shareSurvivesReopeningThePanel() {
    LibraryFixture l;
    l.f.library->shareDelay = std::chrono::milliseconds(3000);
    l.show();
    click(row(l, QStringLiteral("prompt:p-review"))->shareButton());
    l.settle();
    // The panel closes and opens again (a fresh view state) while the share still runs.
    l.view->resetForShowing();
    // The reset starts the panel afresh, so the route is set to the library again.
    l.picker().route = PickerPanelRoute::library;
    l.settle();
    // The running target is kept in the hub's share gate, not in the view state that was just
    // reset, so the new rows find it there.
    QCOMPARE(row(l, QStringLiteral("prompt:p-review"))->shareButton()->text(), QStringLiteral("Sharing"));
    QVERIFY(!row(l, QStringLiteral("skill:s-tone"))->shareButton()->isEnabled());
    // The gate also refuses a new share after reopening, not only the buttons.
    QVERIFY(!l.picker().shareResult(PickerResult::skill(l.f.library->skillList[1])));
    l.f.advance(3000);
    l.settle();
    // A single entry shows that reopening did not start the share a second time.
    QCOMPARE(l.f.library->shares, QStringList{QStringLiteral("prompt:p-review")});
    QVERIFY(row(l, QStringLiteral("skill:s-tone"))->shareButton()->isEnabled());
}

void tst_LibraryBrowserView::onlyRowsNearTheViewportAreBuilt() {
    LibraryFixture l;
    // The two skills stay in the library and end up as the last rows, which the end of the test
    // uses.
    l.f.library->promptList.clear();
    for (int c = 0; c < 50; ++c)
        l.f.library->categoryList.append(LibraryFixture::category(QStringLiteral("k%1").arg(c), QStringLiteral("Topic %1").arg(c), 10 + c));
    // i % 50 spreads the prompts evenly over the 50 topics: 10000 / 50 = 200 each, the count
    // expected for k7. Ids are padded to five digits, so the first is n00000.
    for (int i = 0; i < 10000; ++i)
        l.f.library->promptList.append(LibraryFixture::prompt(QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0')),
                                                              QStringLiteral("Prompt %1").arg(i), QStringLiteral("Body %1").arg(i),
                                                              QStringLiteral("k%1").arg(i % 50)));
    l.show();
    LazyRowList* list = pane(l)->list();
    // 10000 prompts plus 2 skills are listed, while the next check allows fewer than 30 widgets.
    QCOMPARE(list->keys().size(), 10002);
    QVERIFY2(list->builtKeys().size() < 30, qPrintable(QString::number(list->builtKeys().size())));
    QCOMPARE(l.library()->countLabel()->fullText(), QStringLiteral("10002 items"));
    QCOMPARE(sidebar(l)->entry(LibraryFilter::category(QStringLiteral("k7")))->count(), 200);
    // To the end: the last rows are built there, the first ones released.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    l.settle();
    // The maximum can move once the rows at the end are built and their heights known, so the jump
    // is repeated after settling.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    l.settle();
    QVERIFY(list->builtKeys().contains(QStringLiteral("skill:s-tone")));
    QVERIFY(!list->builtKeys().contains(QStringLiteral("prompt:n00000")));
    QVERIFY(list->builtKeys().size() < 30);
    QWidget* last = list->rowWidget(QStringLiteral("skill:s-tone"));
    // The last row must end inside the viewport; a range worked out too short would leave it cut
    // off at the bottom.
    QVERIFY(last->geometry().bottom() <= list->viewport()->height());
}

// Supplies main() with a QApplication, which widgets need. The .moc include below belongs with it,
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_LibraryBrowserView)
#include "tst_LibraryBrowserView.moc"
