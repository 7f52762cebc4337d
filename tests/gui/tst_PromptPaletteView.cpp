/*
 * Checks the stand-alone prompt palette by clicking and typing in its widgets over an application
 * state built on fakes. Most tests build a Palette, which fills the fake library and the recent
 * list before it shows the view, then act, call settle() and compare the list outline, the
 * highlighted rows, the preview, the status row and the calls the fakes recorded. Library changes
 * reach the view only after refresh() or announce(), and delayed shares finish only when the
 * fixture is advanced. Selection is looked at from two sides, the id held by the state and the
 * rows actually highlighted, because the two may differ. The last test leaves the bare view and
 * opens the palette in its panel window.
 */
#include "support/AppStateFixture.h"
#include "support/FakePanelWindowHooks.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Palette/FloatingPanelController.h"
#include "UI/Palette/KeyedRowList.h"
#include "UI/Palette/PaletteViewState.h"
#include "UI/Palette/PromptPalettePanel.h"
#include "UI/Palette/PromptPaletteView.h"
#include "UI/Palette/PromptRowView.h"
#include "UI/Palette/SelectableTextView.h"
#include "UI/Palette/VariableFillView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

// The stand-alone palette driven as a person would, over the hub on fakes: its modes, the status
// row, keyboard selection, refreshes, the footer and sharing, the variable form; and rendered in
// both palettes.
class tst_PromptPaletteView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listSections_data();
    void listSections();
    void statusRowPrecedence_data();
    void statusRowPrecedence();
    void headerLines_data();
    void headerLines();
    void previewOfTheSelection();
    void emptyLibrary();
    void keyboardSelection();
    void selectionAndScrollSurviveARefresh();
    void refreshRemovingTheSelectedPrompt();
    void footerActsOnTheSelection();
    void rowMenusActOnTheirRow();
    void oneShareAtATime();
    void failedShareShowsInRed();
    void variableFormFillsLive();
    void variableFormBackAndReturn();
    void twentyVariablesAndLongValues();
    void rowPreviewText_data();
    void rowPreviewText();
    void snapshots_data();
    void snapshots();
    void paletteWindow();
};

namespace {
// Only the id and the name vary, as these are what the sidebar, the rows and the preview are
// checked by.
PromptCategory category(const QString& id, const QString& name) { return PromptCategory{id, name, QStringLiteral("#3b82f6"), 0, std::nullopt}; }
PromptItem prompt(const QString& id, const QString& title, const QString& text, const QString& categoryID, qint64 order) {
    return PromptItem{id, title, text, categoryID, order, std::nullopt};
}

// The sidebar is expected to list these in the same order, after its "All Prompts" entry.
QList<PromptCategory> sampleCategories() { return {category(QStringLiteral("c1"), QStringLiteral("Mail")), category(QStringLiteral("c2"), QStringLiteral("Code"))}; }
// p1 alone has placeholders, so it opens the variable form where the others are copied or inserted
// at once. p4 names a category that is not in the sample list. Tests use the positions too: index
// 0 is p1 and index 2 is p3.
QList<PromptItem> samplePrompts() {
    return {prompt(QStringLiteral("p1"), QStringLiteral("Follow-up"), QStringLiteral("Hi {{name}}, following up on {{topic}}."), QStringLiteral("c1"), 1),
            prompt(QStringLiteral("p2"), QStringLiteral("Code review"), QStringLiteral("Review this diff for bugs."), QStringLiteral("c2"), 2),
            prompt(QStringLiteral("p3"), QStringLiteral("Thanks"), QStringLiteral("Thank you for your time."), QStringLiteral("c1"), 3),
            prompt(QStringLiteral("p4"), QStringLiteral("Orphan"), QStringLiteral("A prompt whose category is gone."), QStringLiteral("gone"), 4)};
}

// The fixture is declared before the view and so outlives it. Two counters tell closings apart:
// f.dismissed is kept by the fixture, dismissedByView by the view's own callback. That callback
// captures this, so a Palette must not be moved.
struct Palette {
    AppStateFixture f;
    AppState* state = nullptr;
    std::unique_ptr<PromptPaletteView> view;
    int dismissedByView = 0;

    // Library, recent prompts and target are set before the view is built, so its first layout
    // already shows them. Without a target the view falls back to its hint and to the line for no
    // application.
    explicit Palette(QList<PromptItem> prompts = samplePrompts(), QStringList recent = {}, bool withTarget = true) {
        state = &f.make();
        f.signIn();
        f.library->categoryList = sampleCategories();
        f.library->promptList = std::move(prompts);
        f.recents->promptIDs = std::move(recent);
        if (withTarget) state->focusedTarget = f.focus->makeTarget(f.editor);
        view = std::make_unique<PromptPaletteView>(*state);
        // Assigned before show(), so no dismissal can go uncounted.
        view->onDismissed = [this] { ++dismissedByView; };
        view->show();
        settle();
    }
    // Belongs to the view. Tests call it where a choice or a value is to be set without going
    // through a widget.
    PaletteViewState& palette() const { return view->state(); }
    // Fixture work and Qt events can set each other off, so they are run in turn. Three rounds is
    // a fixed limit, not a wait until nothing is left.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            f.settle();
            QCoreApplication::processEvents();
        }
    }
    // Stands for a library refresh. Change the fake's lists first, then call this; without the
    // announcement the view would go on showing the old ones.
    void refresh() {
        f.library->announce();
        settle();
    }
    // Goes through the rows and asks each for its prompt, so tests need not know how list keys are
    // formed. Rows of another type are passed over by the cast. The result is null when no row
    // shows the prompt, which some tests rely on to prove that it is gone.
    PromptRowView* row(const QString& promptID) const {
        for (const QString& key : view->promptList()->keys())
            if (auto* r = qobject_cast<PromptRowView*>(view->promptList()->row(key)); r && r->prompt().id == promptID) return r;
        return nullptr;
    }
    // Reads what the rows show, not the id in the state. A selected id that has no row gives an
    // empty list here. The ids come in list order.
    QStringList highlighted() const {
        QStringList ids;
        for (const QString& key : view->promptList()->keys())
            if (auto* r = qobject_cast<PromptRowView*>(view->promptList()->row(key)); r && r->isSelected()) ids.append(r->prompt().id);
        return ids;
    }
    // Takes over the menu and deletes it. The menu is never opened, so nothing blocks the test. If
    // no action has the given text nothing happens, and only the caller's later checks can notice.
    // The menu is gone before settle(), so work that ends later must not depend on it.
    void trigger(QMenu* menu, const QString& text) {
        for (QAction* action : menu->actions())
            if (action->text() == text) action->trigger();
        delete menu;
        settle();
    }
};
} // namespace

// An outline lists each section title behind a "#", followed by the ids of its prompts in the
// order shown.
void tst_PromptPaletteView::listSections_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("categoryID");
    QTest::addColumn<QStringList>("outline");
    // An empty id means that no category is chosen; the test then leaves the filter alone.
    const QString none;
    QTest::newRow("browsing, nothing used yet") << QString() << QStringList() << none
                                                << QStringList{"#All Prompts", "p1", "p2", "p3", "p4"};
    // Recent prompts keep the order of the recent list and are left out below: p3 and p2 come
    // first, and "All Prompts" has only p1 and p4.
    QTest::newRow("browsing with recent prompts") << QString() << QStringList{"p3", "p2"} << none
                                                  << QStringList{"#Recent", "p3", "p2", "#All Prompts", "p1", "p4"};
    QTest::newRow("a blank search browses") << QStringLiteral("  \n\t ") << QStringList{"p3"} << none
                                            << QStringList{"#Recent", "p3", "#All Prompts", "p1", "p2", "p4"};
    // A search replaces both sections with one. The recent p3 does not match "review" and so does
    // not appear.
    QTest::newRow("searching") << QStringLiteral("review") << QStringList{"p3"} << none << QStringList{"#Matches", "p2"};
    // The heading stays even when nothing is listed under it.
    QTest::newRow("a search without hits") << QStringLiteral("zebra") << QStringList{"p3"} << none << QStringList{"#Matches"};
    // Recent prompts of every category stay listed under a filter.
    QTest::newRow("a category chosen") << QString() << QStringList{"p2"} << QStringLiteral("c1")
                                       << QStringList{"#Recent", "p2", "#All Prompts", "p1", "p3"};
    // The unknown id is passed over without a gap, and the recent p4 behind it is still shown.
    QTest::newRow("a recent id no longer in the library") << QString() << QStringList{"deleted", "p4"} << none
                                                          << QStringList{"#Recent", "p4", "#All Prompts", "p1", "p2", "p3"};
}

void tst_PromptPaletteView::listSections() {
    QFETCH(QString, query);
    QFETCH(QStringList, recent);
    QFETCH(QString, categoryID);
    QFETCH(QStringList, outline);
    Palette p(samplePrompts(), recent);
    if (!categoryID.isEmpty()) p.palette().selectCategory(categoryID);
    // Typed where it can be; a line break reaches the hub from a paste or another view.
    if (query.contains(u'\n')) {
        p.state->query = query;
    } else {
        p.view->searchField()->setFocus();
        QTest::keyClicks(p.view->searchField(), query);
    }
    p.settle();
    // The query is kept exactly as typed. Blank text is treated as no search for the listing, but
    // it is not trimmed away.
    QCOMPARE(p.state->query(), query);
    QCOMPARE(p.view->listOutline(), outline);
    // A search without hits leaves nothing selected (the change handler).
    if (query == QLatin1String("zebra")) {
        QCOMPARE(p.state->selectedPromptID(), std::nullopt);
        // With no match there is no first visible prompt to fall back to, so the preview shows its
        // placeholder.
        QVERIFY(p.view->previewPlaceholder()->isVisible());
    }
}

// The row shows one thing at a time: a banner first, then a result, then the hint about the
// missing target, and otherwise it is hidden. Each row sets up the winner together with something
// it must beat, or with nothing else.
void tst_PromptPaletteView::statusRowPrecedence_data() {
    QTest::addColumn<bool>("banner");
    QTest::addColumn<int>("result"); // 0 none, 1 success, 2 failure
    QTest::addColumn<bool>("target");
    QTest::addColumn<QString>("shows"); // "banner", the text, or "" for no row
    QTest::addColumn<bool>("red");
    // The failed result lies beneath the banner and would be red. In banner rows the red column is
    // not read, because the label itself must be hidden.
    QTest::newRow("banner over a result") << true << 2 << true << "banner" << false;
    QTest::newRow("banner without a target") << true << 0 << false << "banner" << false;
    QTest::newRow("a failed result") << false << 2 << true << "It failed." << true;
    // There is no target either, so the hint would appear if the result did not come first.
    QTest::newRow("a result over the hint") << false << 1 << false << "Prompt copied to clipboard." << false;
    QTest::newRow("the hint without a target") << false << 0 << false << PaletteViewState::noTargetHint << false;
    QTest::newRow("nothing with a target") << false << 0 << true << QString() << false;
}

void tst_PromptPaletteView::statusRowPrecedence() {
    QFETCH(bool, banner);
    QFETCH(int, result);
    QFETCH(bool, target);
    QFETCH(QString, shows);
    QFETCH(bool, red);
    Palette p(samplePrompts(), {}, target);
    // A success without an insertion, as after a copy: its text is shown in the ordinary secondary
    // colour.
    if (result == 1) p.state->lastInsertionResult = InsertionResult{true, InsertionMethod::copiedOnly, QStringLiteral("Prompt copied to clipboard."), std::nullopt};
    if (result == 2) p.state->lastInsertionResult = InsertionResult{false, std::nullopt, QStringLiteral("It failed."), InsertionFailureReason::unknown};
    if (banner)
        p.state->shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("Follow-up"),
                                                       QUrl(QStringLiteral("https://share.example.com/p")), QDateTime::currentDateTimeUtc()};
    p.settle();
    if (shows.isEmpty()) {
        QVERIFY(p.view->statusRow()->isHidden());
        // The banner widget exists only while there is a confirmation to show, so its absence is
        // tested as a null pointer.
        QVERIFY(!p.view->shareBanner());
        return;
    }
    QVERIFY(p.view->statusRow()->isVisible());
    if (shows == QLatin1String("banner")) {
        QVERIFY(p.view->shareBanner());
        QVERIFY(p.view->shareBanner()->isVisible());
        QCOMPARE(p.view->shareBanner()->titleLabel()->fullText(), QStringLiteral("Follow-up"));
        QVERIFY(p.view->statusLabel()->isHidden());
        // Dismissed: the row falls back to the result or the hint.
        QTest::mouseClick(p.view->shareBanner()->dismissButton(), Qt::LeftButton);
        p.settle();
        QCOMPARE(p.state->shareConfirmation(), std::nullopt);
        QVERIFY(!p.view->shareBanner());
        // With a failed result, or with no target, the row stays for what was beneath the banner.
        // It would vanish only for no result together with a present target.
        QCOMPARE(p.view->statusRow()->isVisible(), result != 0 || !target);
        return;
    }
    QVERIFY(!p.view->shareBanner());
    QCOMPARE(p.view->statusLabel()->fullText(), shows);
    QCOMPARE(p.view->statusLabel()->tint().role, red ? Theme::Role::red : Theme::Role::secondary);
}

// Either missing permission is enough for the warning. The application line depends on the target
// alone, so the rows mix the two freely.
void tst_PromptPaletteView::headerLines_data() {
    QTest::addColumn<bool>("accessibility");
    QTest::addColumn<bool>("posting");
    QTest::addColumn<int>("target"); // 0 none, 1 named, 2 without a name
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("appLine");
    QTest::newRow("ready") << true << true << 1 << false << "Editor";
    QTest::newRow("accessibility missing") << false << true << 1 << true << "Editor";
    QTest::newRow("event posting missing") << true << false << 0 << true << PaletteViewState::noAppLine;
    QTest::newRow("both missing, an unnamed target") << false << false << 2 << true << PaletteViewState::noAppLine;
}

void tst_PromptPaletteView::headerLines() {
    QFETCH(bool, accessibility);
    QFETCH(bool, posting);
    QFETCH(int, target);
    QFETCH(bool, warning);
    QFETCH(QString, appLine);
    // Built without a target, so that each row can set its own or leave it out.
    Palette p(samplePrompts(), {}, false);
    p.f.trust->trusted = accessibility;
    p.f.eventPosting->granted = posting;
    // The fakes are changed after the state was made, so the state has to be asked to read the
    // permissions again.
    p.state->refreshPermissions();
    if (target == 1) p.state->focusedTarget = p.f.focus->makeTarget(p.f.editor);
    // A target made from no application has no name to show, and the line reads the same as with
    // no target at all.
    if (target == 2) p.state->focusedTarget = p.f.focus->makeTarget(nullptr);
    p.settle();
    QCOMPARE(p.view->permissionsWarning()->isVisible(), warning);
    QCOMPARE(p.view->focusedAppLabel()->fullText(), appLine);
}

void tst_PromptPaletteView::previewOfTheSelection() {
    Palette p;
    // Nothing highlighted yet: the preview already shows the first visible prompt.
    QCOMPARE(p.state->selectedPromptID(), std::nullopt);
    // The selection is empty, and showing p1 in the preview must not turn into selecting it.
    QVERIFY(p.highlighted().isEmpty());
    QCOMPARE(p.view->previewTitle()->fullText(), QStringLiteral("Follow-up"));
    QVERIFY(p.view->previewCategory()->isVisible());
    QCOMPARE(p.view->previewCategory()->fullText(), QStringLiteral("Mail"));
    QVERIFY(p.view->previewVariablesLabel()->isVisible());
    // The preview shows the stored text with its placeholders unfilled.
    QCOMPARE(p.view->previewText()->shownText(), samplePrompts()[0].text);
    QCOMPARE(p.row(QStringLiteral("p1"))->categoryLabel()->fullText(), QStringLiteral("Mail"));
    // A prompt without a category that exists: no capsule, no name in its row.
    QTest::mouseClick(p.row(QStringLiteral("p4")), Qt::LeftButton);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p4"));
    QCOMPARE(p.highlighted(), QStringList{QStringLiteral("p4")});
    // The id "gone" matches no category, so the capsule is hidden instead of showing the id. Its
    // text has no placeholders either, which hides the variables label.
    QVERIFY(p.view->previewCategory()->isHidden());
    QVERIFY(p.view->previewVariablesLabel()->isHidden());
    QVERIFY(p.row(QStringLiteral("p4"))->categoryLabel()->isHidden());
    // A recent prompt of another category is highlighted, but the preview shows the filter's first.
    p.f.recents->promptIDs = {QStringLiteral("p2")};
    // The changed recent list and the filter are set together and take effect in one settle().
    p.palette().selectCategory(QStringLiteral("c1"));
    p.settle();
    QTest::mouseClick(p.row(QStringLiteral("p2")), Qt::LeftButton);
    p.settle();
    // p2 belongs to c2 while the filter is c1. It can be clicked because it is listed as recent,
    // but it is not among the prompts of c1, so the preview takes p1.
    QCOMPARE(p.highlighted(), QStringList{QStringLiteral("p2")});
    QCOMPARE(p.view->previewTitle()->fullText(), QStringLiteral("Follow-up"));
    // The sidebar: "All Prompts" and the categories; choosing one filters the list.
    QCOMPARE(p.view->sidebar()->keys(), (QStringList{"all", "category:c1", "category:c2"}));
    QTest::mouseClick(p.view->sidebar()->row(QStringLiteral("category:c2")), Qt::LeftButton);
    p.settle();
    QCOMPARE(p.state->selectedCategoryID(), QStringLiteral("c2"));
    // p2 is the only prompt of c2 and already stands under "Recent", so nothing remains below "All
    // Prompts".
    QCOMPARE(p.view->listOutline(), (QStringList{"#Recent", "p2", "#All Prompts"}));
    QTest::mouseClick(p.view->sidebar()->row(QStringLiteral("all")), Qt::LeftButton);
    p.settle();
    // "All Prompts" is the absence of a filter, not a category with an id of its own.
    QCOMPARE(p.state->selectedCategoryID(), std::nullopt);
}

void tst_PromptPaletteView::emptyLibrary() {
    Palette p(QList<PromptItem>{});
    // The constructor fills in the sample categories even when it gets no prompts, so they are
    // removed and the change announced.
    p.f.library->categoryList.clear();
    p.refresh();
    QCOMPARE(p.view->sidebar()->keys(), QStringList{QStringLiteral("all")});
    QCOMPARE(p.view->listOutline(), QStringList{QStringLiteral("#All Prompts")});
    QVERIFY(p.view->previewPlaceholder()->isVisible());
    QCOMPARE(p.view->previewPlaceholder()->fullText(), QStringLiteral("Choose a prompt to preview it."));
    QVERIFY(!p.view->copyButton()->isEnabled());
    QVERIFY(!p.view->shareButton()->isEnabled());
    QVERIFY(!p.view->insertButton()->isEnabled());
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Share"));
    // Browsing needs no prompt, so this button stays usable when the other three are not.
    QVERIFY(p.view->browseButton()->isEnabled());
    // With nothing to insert, Return in the search field must neither deliver nor close the
    // palette.
    QTest::keyClick(p.view->searchField(), Qt::Key_Return);
    p.settle();
    QVERIFY(p.f.delivery->calls.isEmpty());
    QCOMPARE(p.f.dismissed, 0);
    QTest::keyClick(p.view->searchField(), Qt::Key_Escape);
    p.settle();
    QCOMPARE(p.f.dismissed, 1);
    // Escape reaches both counters: the application's dismissal and the view's callback each run
    // once.
    QCOMPARE(p.dismissedByView, 1);
    QVERIFY(!p.state->palettePresented());
}

void tst_PromptPaletteView::keyboardSelection() {
    // With p3 recent, the rows run p3, p1, p2, p4. The steps below follow that order across the
    // two sections.
    Palette p(samplePrompts(), {QStringLiteral("p3")});
    KeyedRowList* list = p.view->promptList();
    list->setFocus();
    // From no highlight, Down takes the first row (the recent one), then walks across sections.
    QTest::keyClick(list, Qt::Key_Down);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p3"));
    // Two presses without settling in between go from p3 over p1 to p2, so each press has to start
    // from the result of the one before.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p2"));
    QCOMPARE(p.highlighted(), QStringList{QStringLiteral("p2")});
    QCOMPARE(p.view->previewTitle()->fullText(), QStringLiteral("Code review"));
    // Only p4 is left below p2, so four of the five presses have nowhere to go. The selection
    // neither wraps round nor is lost.
    for (int i = 0; i < 5; ++i) QTest::keyClick(list, Qt::Key_Down);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p4")); // stays on the last row
    QTest::keyClick(list, Qt::Key_Up);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p2"));
    // Return is the footer's Insert: the selected prompt has no placeholders and goes at once.
    QTest::keyClick(list, Qt::Key_Return);
    p.settle();
    QCOMPARE(p.f.delivery->calls.size(), 1);
    // The text is that of p2, the prompt last reached with the keys.
    QCOMPARE(p.f.delivery->calls[0].rendered.text, QStringLiteral("Review this diff for bugs."));
    // Up from no highlight takes the last row.
    p.state->selectedPromptID = std::nullopt;
    p.settle();
    // The mirror of the first step: Down starts at the top, Up at the bottom, which is p4.
    QTest::keyClick(list, Qt::Key_Up);
    p.settle();
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p4"));
}

void tst_PromptPaletteView::selectionAndScrollSurviveARefresh() {
    QList<PromptItem> many;
    // Numbers are padded to two digits, so 7 gives the id m07 and the title "Prompt 07". All sixty
    // share one category, and position, number and order agree at the start.
    for (int i = 0; i < 60; ++i)
        many.append(prompt(QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Prompt %1").arg(i, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Body %1").arg(i), QStringLiteral("c1"), i));
    Palette p(many);
    QScrollBar* bar = p.view->promptList()->verticalScrollBar();
    // If the list fitted without scrolling, the position check at the end would hold for nothing.
    QVERIFY(bar->maximum() > 0);
    QTest::mouseClick(p.row(QStringLiteral("m40")), Qt::LeftButton);
    // Halfway down, so a jump to the top or to the bottom would show.
    bar->setValue(bar->maximum() / 2);
    p.settle();
    const int scrolled = bar->value();
    // The row widgets themselves are remembered. Comparing the pointers later tells whether a
    // refresh kept them or built new ones with the same content.
    PromptRowView* selectedRow = p.row(QStringLiteral("m40"));
    PromptRowView* laterRow = p.row(QStringLiteral("m59"));
    // The 45-second refresh: one prompt gone below the fold, one changed, one added at the end.
    p.f.library->promptList.removeAt(50);
    // Removing index 50 moved only the entries behind it, so index 40 is still m40.
    p.f.library->promptList[40].title = QStringLiteral("Prompt 40 (edited)");
    p.f.library->promptList.append(prompt(QStringLiteral("m60"), QStringLiteral("Prompt 60"), QStringLiteral("New"), QStringLiteral("c1"), 60));
    p.refresh();
    QCOMPARE(p.row(QStringLiteral("m40")), selectedRow);
    // m59 has moved up by one place, yet it must keep its widget, since rows are matched by key
    // and not by position.
    QCOMPARE(p.row(QStringLiteral("m59")), laterRow);
    QVERIFY(!p.row(QStringLiteral("m50")));
    QVERIFY(p.row(QStringLiteral("m60")));
    QCOMPARE(selectedRow->titleLabel()->fullText(), QStringLiteral("Prompt 40 (edited)"));
    QCOMPARE(p.highlighted(), QStringList{QStringLiteral("m40")});
    // Content above the visible part is unchanged in height and order, so the bar must stand at
    // exactly the same value.
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(p.view->previewTitle()->fullText(), QStringLiteral("Prompt 40 (edited)"));
}

void tst_PromptPaletteView::refreshRemovingTheSelectedPrompt() {
    Palette p;
    QTest::mouseClick(p.row(QStringLiteral("p3")), Qt::LeftButton);
    p.settle();
    // Index 2 is p3, the prompt just selected.
    p.f.library->promptList.removeAt(2);
    p.refresh();
    // The stale id stays, highlights nothing, and the preview and footer fall back to the first prompt.
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p3"));
    // Read from the rows: the state still names p3, but no row shows it.
    QVERIFY(p.highlighted().isEmpty());
    QCOMPARE(p.view->previewTitle()->fullText(), QStringLiteral("Follow-up"));
    // The button works on the same fallback as the preview, p1, and not on the missing p3.
    QVERIFY(p.view->insertButton()->isEnabled());
    // Everything gone: the placeholder, and nothing to act on.
    p.f.library->promptList.clear();
    p.refresh();
    QVERIFY(p.view->previewPlaceholder()->isVisible());
    QVERIFY(!p.view->insertButton()->isEnabled());
    QCOMPARE(p.view->listOutline(), QStringList{QStringLiteral("#All Prompts")});
}

void tst_PromptPaletteView::footerActsOnTheSelection() {
    Palette p;
    QTest::mouseClick(p.row(QStringLiteral("p3")), Qt::LeftButton);
    p.settle();
    QTest::mouseClick(p.view->copyButton(), Qt::LeftButton);
    p.settle();
    // p3 has no placeholders, so it is copied directly and unchanged.
    QCOMPARE(p.f.clipboardText(), QStringLiteral("Thank you for your time."));
    QCOMPARE(p.view->statusLabel()->fullText(), QStringLiteral("Prompt copied to clipboard."));
    QTest::mouseClick(p.view->insertButton(), Qt::LeftButton);
    p.settle();
    // Copying before did not count as a delivery; only Insert goes to the focused application.
    QCOMPARE(p.f.delivery->calls.size(), 1);
    QCOMPARE(p.f.dismissed, 1); // a successful delivery closes the palette
    // With placeholders, Copy opens the form instead of copying.
    QTest::mouseClick(p.row(QStringLiteral("p1")), Qt::LeftButton);
    p.settle();
    // Remembered because p3 was copied before. What matters is that opening the form adds no
    // further write.
    const int writes = int(p.f.clipboardWrites());
    QTest::mouseClick(p.view->copyButton(), Qt::LeftButton);
    p.settle();
    QVERIFY(p.view->fillView());
    QVERIFY(p.view->fillView()->isVisible());
    QCOMPARE(p.f.clipboardWrites(), writes);
    // Insert while the form shows starts it over for the selected prompt, with empty values.
    p.palette().setVariableValue(QStringLiteral("name"), QStringLiteral("Ada"));
    QTest::mouseClick(p.view->insertButton(), Qt::LeftButton);
    p.settle();
    // value() gives an empty string for a missing entry too, so this proves that "Ada" is gone,
    // not that an empty entry exists.
    QCOMPARE(p.state->variableValues().value(QStringLiteral("name")), QString());
    // The form was opened by Copy. Pressing Insert also changes what its Continue will do.
    QCOMPARE(p.state->pendingVariableAction(), AppState::PendingVariableAction::insert);
    // Browse Library hands over to the picker.
    p.state->query = QStringLiteral("thanks");
    p.settle();
    // Taken beforehand so that the check below counts just this one presentation.
    const int presented = p.f.presented;
    QTest::mouseClick(p.view->browseButton(), Qt::LeftButton);
    p.settle();
    QCOMPARE(p.f.presented, presented + 1);
    QCOMPARE(p.state->rootDestination(), AppState::RootDestination::library);
    QVERIFY(p.state->pickerAutoFocusSearch());
    // The search and the half-filled form are dropped on the way, so the picker starts without
    // either.
    QCOMPARE(p.state->query(), QString());
    QCOMPARE(p.state->activeVariablePrompt(), std::nullopt);
    // Counted over the whole test: the delivery and Browse Library together ran the view's
    // callback once.
    QCOMPARE(p.dismissedByView, 1);
}

void tst_PromptPaletteView::rowMenusActOnTheirRow() {
    Palette p;
    QTest::mouseClick(p.row(QStringLiteral("p2")), Qt::LeftButton);
    p.settle();
    // The menu is built for p3 while p2 is selected. The copied text must come from the menu's
    // prompt, and the selection must stay.
    p.trigger(p.view->makePromptMenu(samplePrompts()[2]), QStringLiteral("Copy"));
    QCOMPARE(p.f.clipboardText(), QStringLiteral("Thank you for your time."));
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p2"));
    p.trigger(p.view->makePromptMenu(samplePrompts()[0]), QStringLiteral("Insert"));
    // p1 has placeholders, so its Insert opens the form. The prompt being filled and the selected
    // one are then different.
    QCOMPARE(p.state->activeVariablePrompt()->id, QStringLiteral("p1"));
    QCOMPARE(p.state->selectedPromptID(), QStringLiteral("p2"));
}

void tst_PromptPaletteView::oneShareAtATime() {
    Palette p;
    // Long enough that every step up to the next advance() happens while a share is running.
    p.f.library->shareDelay = std::chrono::milliseconds(500);
    QTest::mouseClick(p.row(QStringLiteral("p2")), Qt::LeftButton);
    p.settle();
    QTest::mouseClick(p.view->shareButton(), Qt::LeftButton);
    p.settle();
    // The label says "Sharing..." only when the selected prompt is the one being shared. Whether
    // the button is enabled depends on any share running.
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Sharing..."));
    QVERIFY(!p.view->shareButton()->isEnabled());
    // Another prompt chosen: "Share", still disabled; a row's Share meanwhile is dropped.
    QTest::mouseClick(p.row(QStringLiteral("p3")), Qt::LeftButton);
    p.settle();
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Share"));
    QVERIFY(!p.view->shareButton()->isEnabled());
    p.trigger(p.view->makePromptMenu(samplePrompts()[2]), QStringLiteral("Share"));
    p.f.advance(500);
    p.settle();
    // The share asked for on p3 was refused, not queued: after the first one ended, p2 is still
    // the only entry.
    QCOMPARE(p.f.library->shares, QStringList{QStringLiteral("prompt:p2")});
    QVERIFY(p.view->shareButton()->isEnabled());
    QVERIFY(p.view->shareBanner());
    // A finished share puts its link on the clipboard.
    QCOMPARE(p.f.clipboardText(), p.f.library->shareURL.toString());
    // A category's share holds the footer too, and the gate is the application's.
    p.trigger(p.view->makeCategoryMenu(sampleCategories()[0]), QStringLiteral("Share Category"));
    QCOMPARE(p.state->shareGate().sharingTargetID(), QStringLiteral("category:c1"));
    // The gate holds a category, which is no prompt's id, so the label does not change though the
    // button is blocked.
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Share"));
    QVERIFY(!p.view->shareButton()->isEnabled());
    // A row menu's Share on the selected prompt turns the footer to "Sharing..." once the gate is free.
    p.f.advance(500);
    p.settle();
    p.trigger(p.view->makePromptMenu(samplePrompts()[2]), QStringLiteral("Share"));
    // p3 has been selected since the second click, so now the shared prompt and the footer's
    // prompt are the same.
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Sharing..."));
    p.f.advance(500);
    p.settle();
    // Three shares in the order they ran; the refused attempt left no trace.
    QCOMPARE(p.f.library->shares, (QStringList{"prompt:p2", "category:c1", "prompt:p3"}));
    QCOMPARE(p.view->shareButton()->text(), QStringLiteral("Share"));
}

void tst_PromptPaletteView::failedShareShowsInRed() {
    Palette p;
    p.f.library->shareError = QStringLiteral("Firestore returned HTTP 503.");
    // No row was clicked, so the footer shares the prompt the preview falls back to.
    QTest::mouseClick(p.view->shareButton(), Qt::LeftButton);
    p.settle();
    QVERIFY(!p.view->shareBanner());
    QCOMPARE(p.view->statusLabel()->fullText(), QStringLiteral("Couldn't create share link: Firestore returned HTTP 503."));
    QCOMPARE(p.view->statusLabel()->tint().role, Theme::Role::red);
    // A failure has to free the gate as well, otherwise nothing could be shared afterwards.
    QVERIFY(p.view->shareButton()->isEnabled());
}

void tst_PromptPaletteView::variableFormFillsLive() {
    Palette p({prompt(QStringLiteral("v"), QStringLiteral("Outline"), QStringLiteral("Write about {{topic}} in a {{ tone }} voice. {{topic}}!"),
                      QStringLiteral("c1"), 1)});
    // Nothing is selected, so Insert takes the first visible prompt, here the only one.
    QTest::mouseClick(p.view->insertButton(), Qt::LeftButton);
    p.settle();
    VariableFillView* fill = p.view->fillView();
    QVERIFY(fill && fill->isVisible());
    // The form takes the place of the list and the preview; both are not shown together.
    QVERIFY(!p.view->contentSplit()->isVisible());
    // Names come in order of first appearance. topic occurs twice but gets one field, and the
    // spaces inside "{{ tone }}" are not part of the name.
    QCOMPARE(fill->fieldNames(), (QStringList{"topic", "tone"}));
    QCOMPARE(fill->field(QStringLiteral("tone"))->placeholderText(), QStringLiteral("Value for tone"));
    QCOMPARE(fill->promptTitle()->fullText(), QStringLiteral("Outline"));
    // Every value starts empty: the placeholders are already gone from the preview.
    QCOMPARE(fill->preview()->shownText(), QStringLiteral("Write about  in a  voice. !"));
    QTest::keyClicks(fill->field(QStringLiteral("topic")), QStringLiteral("owls"));
    p.settle();
    // One field fills both places where topic occurs. The two spaces before "voice" remain from
    // the empty tone.
    QCOMPARE(fill->preview()->shownText(), QStringLiteral("Write about owls in a  voice. owls!"));
    // With no entry at all, the placeholder shows.
    p.state->variableValues = QMap<QString, QString>{{QStringLiteral("topic"), QStringLiteral("owls")}};
    p.settle();
    // A missing entry and an empty one differ: without an entry the placeholder is shown as
    // written, inner spaces included, while an empty entry removes it.
    QCOMPARE(fill->preview()->shownText(), QStringLiteral("Write about owls in a {{ tone }} voice. owls!"));
    QCOMPARE(fill->field(QStringLiteral("tone"))->text(), QString());
    // Typing one letter and deleting it leaves the field looking as before, but now there is an
    // entry for tone, and it is empty.
    QTest::keyClicks(fill->field(QStringLiteral("tone")), QStringLiteral("x"));
    QTest::keyClick(fill->field(QStringLiteral("tone")), Qt::Key_Backspace);
    p.settle();
    // The default "(none)" would be returned if the entry were missing, so the empty result proves
    // that it exists.
    QCOMPARE(p.state->variableValues().value(QStringLiteral("tone"), QStringLiteral("(none)")), QString());
    QCOMPARE(fill->preview()->shownText(), QStringLiteral("Write about owls in a  voice. owls!"));
}

void tst_PromptPaletteView::variableFormBackAndReturn() {
    Palette p({prompt(QStringLiteral("v"), QStringLiteral("Greeting"), QStringLiteral("Dear {{name}},"), QStringLiteral("c1"), 1)});
    QTest::mouseClick(p.view->copyButton(), Qt::LeftButton);
    p.settle();
    VariableFillView* fill = p.view->fillView();
    QTest::keyClicks(fill->field(QStringLiteral("name")), QStringLiteral("Ada"));
    QTest::mouseClick(fill->backButton(), Qt::LeftButton);
    p.settle();
    // Back gives up the whole form: the prompt, the typed values and the form widget itself.
    QCOMPARE(p.state->activeVariablePrompt(), std::nullopt);
    QVERIFY(p.state->variableValues().isEmpty());
    QVERIFY(!p.view->fillView());
    QVERIFY(p.view->contentSplit()->isVisible());
    // The form was opened by Copy, but leaving it through Back must write nothing.
    QCOMPARE(p.f.clipboardWrites(), 0);
    // Return in a field is Continue: the copy runs with the value and the form closes.
    QTest::mouseClick(p.view->copyButton(), Qt::LeftButton);
    p.settle();
    // The form is a new one after Back, so the pointer has to be fetched again; the earlier one
    // must not be used.
    fill = p.view->fillView();
    fill->field(QStringLiteral("name"))->setFocus();
    QTest::keyClicks(fill->field(QStringLiteral("name")), QStringLiteral("Grace"));
    QTest::keyClick(fill->field(QStringLiteral("name")), Qt::Key_Return);
    p.settle();
    QCOMPARE(p.f.clipboardText(), QStringLiteral("Dear Grace,"));
    QVERIFY(!p.view->fillView());
    // Continue repeats the action that opened the form. That was Copy, so nothing is delivered.
    QVERIFY(p.f.delivery->calls.isEmpty());
}

void tst_PromptPaletteView::twentyVariablesAndLongValues() {
    QString text;
    QStringList names;
    // The names are collected while the text is built, so both have the same order, and the text
    // ends with a space after the last placeholder.
    for (int i = 1; i <= 20; ++i) {
        names.append(QStringLiteral("field_%1").arg(i));
        text += QStringLiteral("{{field_%1}} ").arg(i);
    }
    Palette p({prompt(QStringLiteral("v"), QStringLiteral("Form"), text, QStringLiteral("c1"), 1)});
    QTest::mouseClick(p.view->copyButton(), Qt::LeftButton);
    p.settle();
    VariableFillView* fill = p.view->fillView();
    // Compared in text order. Sorting by name would put field_10 before field_2.
    QCOMPARE(fill->fieldNames(), names);
    // 100 KB with braces of its own, pasted into the first field: kept whole, the later
    // placeholder it names is filled too (the renderer's rule), and nothing else is touched.
    const QString big = QString(100 * 1024, u'x') + QStringLiteral(" {{field_2}} {brace}");
    fill->field(QStringLiteral("field_1"))->setFocus();
    // Inserted in one go, as a paste would be. A QLineEdit stops at 32,767 characters unless told
    // otherwise, so a field left at that limit would cut this value.
    fill->field(QStringLiteral("field_1"))->insert(big);
    QTest::keyClicks(fill->field(QStringLiteral("field_2")), QStringLiteral("two"));
    p.settle();
    QCOMPARE(p.state->variableValues().value(QStringLiteral("field_1")).size(), big.size());
    // field_1 brings its own "{{field_2}}", which becomes the first "two", and "{brace}" stays as
    // it is. The second "two" is the placeholder that followed in the prompt. Fields without a
    // value leave nothing behind.
    QVERIFY(fill->preview()->shownText().startsWith(QString(100 * 1024, u'x') + QStringLiteral(" two {brace} two ")));
    QTest::mouseClick(fill->continueButton(), Qt::LeftButton);
    p.settle();
    // Continue works although eighteen fields are still empty.
    QVERIFY(p.f.clipboardText().startsWith(QString(100 * 1024, u'x')));
    QVERIFY(!p.view->fillView());
}

void tst_PromptPaletteView::rowPreviewText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    const QString a110(110, u'a');
    QTest::newRow("110 characters whole") << a110 << a110;
    // The limit of 110 includes the dots: 107 characters are kept and three dots added.
    QTest::newRow("111 characters cut") << QString(111, u'b') << QString(107, u'b') + QStringLiteral("...");
    // Each break becomes one space of its own, so two in a row give two spaces and are not merged.
    QTest::newRow("line breaks become spaces first") << QStringLiteral("one\ntwo\n\nthree") << QStringLiteral("one two  three");
    // 55 characters, the break and another 55 make 111, one too many. Of these 107 are kept: 55,
    // the space and 51.
    QTest::newRow("a line break counts after the rule") << QString(55, u'c') + u'\n' + QString(55, u'c')
                                                       << QString(55, u'c') + u' ' + QString(51, u'c') + QStringLiteral("...");
    // A family emoji (seven UTF-16 units) is one character.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QString families;
    // 110 clusters are exactly at the limit and must stay whole. Counted in UTF-16 units the
    // string is several times as long and would be cut.
    for (int i = 0; i < 110; ++i) families += family;
    QTest::newRow("grapheme clusters") << families << families;
    QTest::newRow("empty") << QString() << QString();
}

void tst_PromptPaletteView::rowPreviewText() {
    QFETCH(QString, text);
    QFETCH(QString, preview);
    // Called on the class, so the rule is tested without building a row or a palette.
    QCOMPARE(PromptRowView::previewText(text), preview);
}

// Each name picks the state to build below and is also passed on to the snapshot helper.
void tst_PromptPaletteView::snapshots_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("browse") << "palette-browse";
    QTest::newRow("search") << "palette-search";
    QTest::newRow("fill") << "palette-fill";
    QTest::newRow("empty") << "palette-empty";
    QTest::newRow("banner") << "palette-banner";
}

void tst_PromptPaletteView::snapshots() {
    QFETCH(QString, name);
    const bool empty = name == QLatin1String("palette-empty");
    // The empty case also has no target. With the permission taken away below, its picture shows
    // the warning and the hint together.
    Palette p(empty ? QList<PromptItem>{} : samplePrompts(), {QStringLiteral("p3")}, !empty);
    if (empty) {
        p.f.library->categoryList.clear();
        // Announced without settling; the settle() before the snapshot brings this and the
        // permission change to the widgets.
        p.f.library->announce();
        p.f.trust->trusted = false;
        p.state->refreshPermissions();
    }
    if (name == QLatin1String("palette-search")) p.state->query = QStringLiteral("o");
    if (name == QLatin1String("palette-fill")) {
        p.palette().insert(samplePrompts()[0]);
        // Opening the form starts the values empty, so it has to be open before "Ada" is set.
        // topic is left without a value.
        p.settle();
        p.palette().setVariableValue(QStringLiteral("name"), QStringLiteral("Ada"));
    }
    if (name == QLatin1String("palette-banner"))
        p.state->shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("Follow-up"),
                                                       QUrl(QStringLiteral("https://share.example.com/public?promptId=u_p_1")),
                                                       QDateTime::currentDateTimeUtc()};
    // Gives the other pictures a highlighted row; the empty library has none to select.
    if (!empty) p.palette().selectPrompt(QStringLiteral("p1"));
    p.settle();
    QTest::qWait(300); // the banner's fade
    const QStringList files = WidgetSnapshot::saveLightAndDark(p.view.get(), name);
    // Light and dark make two files. They are written for looking at and are not compared here; an
    // empty file name fails the row.
    QCOMPARE(files.size(), 2);
    for (const QString& file : files) QVERIFY2(!file.isEmpty(), qPrintable(name));
}

void tst_PromptPaletteView::paletteWindow() {
    AppStateFixture f;
    AppState& state = f.make();
    f.library->promptList = samplePrompts();
    // Shared with the controller, so the test can go on reading the counters after handing the
    // hooks over.
    auto hooks = std::make_shared<FakePanelWindowHooks>();
    FloatingPanelController controller(state, hooks);
    PromptPalettePanel* panel = controller.window();
    // Creating the controller makes the window but does not show it; that takes showWindow().
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->size(), QSize(PromptPaletteView::width, PromptPaletteView::height));
    // Equal limits mean that the window has a fixed size and cannot be resized.
    QCOMPARE(panel->minimumSize(), panel->maximumSize());
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    controller.showWindow();
    QVERIFY(panel->isVisible());
    // One showing prepares the window once and activates it once, both through the hooks.
    QCOMPARE(hooks->preparations, 1);
    QCOMPARE(hooks->activations, 1);
    QCOMPARE(panel->closeButton()->toolTip(), QStringLiteral("Close"));
    QTest::qWait(50);
    WidgetSnapshot::saveLightAndDark(panel, QStringLiteral("palette-window"));
    // The palette's Close dismisses the palette and its window goes with it.
    QTest::mouseClick(controller.contentView()->closeButton(), Qt::LeftButton);
    // The window follows the palette's dismissal, and events are run so that it has gone before
    // the check.
    QCoreApplication::processEvents();
    QVERIFY(!panel->isVisible());
    QCOMPARE(f.dismissed, 1);
    controller.showWindow();
    // The panel's own close button, unlike the one inside the palette, hides the window at once.
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    // The counter stays at 1: closing by the panel's button does not count as another dismissal by
    // the application.
    QCOMPARE(f.dismissed, 1);
}

// Supplies main() with a QApplication. The generated file is included behind it because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_PromptPaletteView)
#include "tst_PromptPaletteView.moc"
