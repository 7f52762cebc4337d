/*
 * Checks the picker's result list inside a complete panel over a sample library: which cards and
 * sections appear, what their buttons and the keyboard do, and how little is rebuilt when data
 * changes. Tests change the app state, the picker state or the fakes, settle the panel, then read
 * the list back through results(). Cards are found by ids that carry their kind, such as
 * "prompt:p-reply". Setup such as capturing a target comes before show(), and later changes need
 * settle() before the list is read. Effects are read from the fakes: delivery calls, clipboard,
 * shares and the count of dismissals.
 */
#include "support/PanelFixture.h"

#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/SkillEditorController.h"
#include "UI/Picker/EmptyLibraryStateView.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/PickerHeaderView.h"
#include "UI/Picker/PickerResultRow.h"
#include "UI/Picker/PickerSearchField.h"
#include "UI/Picker/PickerSectionHeader.h"
#include "UI/Picker/ResultPreview.h"
#include "UI/Picker/SearchAndResultsView.h"

#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

// The picker's results as a person meets them: the cards and what their buttons do, the
// sections, the empty state, the keyboard, and cards that stay put through a refresh.
class tst_PickerResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void preview_data();
    void preview();
    void cards_data();
    void cards();
    void cardActions_data();
    void cardActions();
    void sectionsAndTheirHeaders();
    void emptyState_data();
    void emptyState();
    void emptyStateButtons();
    void keysMoveAndRunTheSelection();
    void keysReachTheVariableForm();
    void newSearchStartsAtTheTop();
    void sectionsFollowWhatTheyAreMadeOf_data();
    void sectionsFollowWhatTheyAreMadeOf();
    void refreshThatChangesNothingMovesNothing();
    void typingReusesCards();
    void enormousItemsStayQuick();
    void feedbackSitsAboveTheList();
};

namespace {

using Panel = PickerPanelFixture;

SearchAndResultsView* results(Panel& p) { return p.view->searchAndResultsView(); }

// Ids in the order the list reports its rows, so comparisons cover order as well as content.
QStringList shownIDs(Panel& p) {
    QStringList ids;
    for (PickerResultRow* row : results(p)->rows()) ids.append(row->resultID());
    return ids;
}

// Builds a prompt with the fields these tests care about; the last two are the same for all of
// them.
PromptItem prompt(const QString& id, const QString& title, const QString& text, const QString& category = QStringLiteral("c-mail")) {
    return PromptItem{id, title, text, category, 0, std::nullopt};
}

// Counts the paint events of the watched widgets.
class PaintCounter final : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on, so the watched widgets still paint as usual. One
    // counter can watch many widgets and adds up their paints.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

} // namespace

// The rule behind the rows: up to 110 characters are shown whole, and anything longer becomes its
// first 107 and three dots, which makes 110 again. A character here is what a reader sees as one,
// however many code units it takes.
void tst_PickerResults::preview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Four people joined by three zero-width joiners: 4 x 2 + 3 = 11 UTF-16 units for one visible
    // character. So 110 of them are 1210 units and must still be shown whole.
    const QString family = QString::fromUtf8("👩‍👩‍👧‍👦");
    QTest::newRow("short text whole") << "Dear team" << "Dear team";
    QTest::newRow("110 characters whole") << QString(110, QLatin1Char('a')) << QString(110, QLatin1Char('a'));
    QTest::newRow("111 characters cut to 107 and three dots")
        << QString(111, QLatin1Char('a')) << QString(107, QLatin1Char('a')) + QStringLiteral("...");
    // Only the line feed is replaced, even inside a CR LF pair: the carriage return stays and a
    // space follows it.
    QTest::newRow("line feeds become spaces, carriage returns and tabs stay") << "one\ntwo\r\n\tthree" << "one two\r \tthree";
    QTest::newRow("a family emoji counts as one character") << QString(family).repeated(110) << QString(family).repeated(110);
    QTest::newRow("and is cut whole") << QString(family).repeated(111) << QString(family).repeated(107) + QStringLiteral("...");
    // Each letter with its accent is 2 units. 111 of them are cut to 107, or 214 units, and no
    // accent is separated from its letter.
    QTest::newRow("accents combined with their letter count once")
        << QString::fromUtf8("e\u0301").repeated(111) << QString::fromUtf8("e\u0301").repeated(107) + QStringLiteral("...");
    QTest::newRow("a megabyte is cut like any text")
        << QString(1024 * 1024, QLatin1Char('x')) << QString(107, QLatin1Char('x')) + QStringLiteral("...");
    // Each character is a letter with 20 combining marks, 21 units in all, so the 107 to keep span
    // 2247 units. Reading a fixed number of units from the start is not enough unless it goes on
    // until that many characters are found.
    QTest::newRow("characters longer than the window read") << QString::fromUtf8("a\u0301\u0302\u0303\u0304\u0305\u0306\u0307\u0308\u0309\u030a\u030b\u030c\u030d\u030e\u030f\u0310\u0311\u0312\u0313\u0314").repeated(120)
        << QString::fromUtf8("a\u0301\u0302\u0303\u0304\u0305\u0306\u0307\u0308\u0309\u030a\u030b\u030c\u030d\u030e\u030f\u0310\u0311\u0312\u0313\u0314").repeated(107) + QStringLiteral("...");
}

void tst_PickerResults::preview() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ResultPreview::text(text), expected);
}

// Insert is enabled only with a usable target. In the other cases its tool tip gives the reason,
// and the copy button's title gains "Instead".
void tst_PickerResults::cards_data() {
    QTest::addColumn<bool>("skill");
    QTest::addColumn<QString>("target"); // ready, none, secure, no-permission
    QTest::addColumn<QString>("copyTitle");
    QTest::addColumn<bool>("insertEnabled");
    QTest::addColumn<QString>("insertTip");
    QTest::newRow("prompt, ready") << false << "ready" << "Copy" << true << "Insert into Editor";
    QTest::newRow("prompt, no field") << false << "none" << "Copy Instead" << false << "No editable field captured";
    QTest::newRow("prompt, password field") << false << "secure" << "Copy Instead" << false << "Password fields are not supported";
    QTest::newRow("prompt, permissions missing") << false << "no-permission" << "Copy Instead" << false << "Permissions needed";
    QTest::newRow("skill, ready") << true << "ready" << "Copy Skill" << true << "Insert into Editor";
    QTest::newRow("skill, no field") << true << "none" << "Copy Skill Instead" << false << "No editable field captured";
}

void tst_PickerResults::cards() {
    QFETCH(bool, skill);
    QFETCH(QString, target);
    QFETCH(QString, copyTitle);
    QFETCH(bool, insertEnabled);
    QFETCH(QString, insertTip);
    Panel p(true, true, true);
    p.state->preferences().hotkeyTipDismissed = true;
    // The no-permission case captures a target as well, so its tool tip can only come from the
    // permission and not from a missing field.
    if (target == QLatin1String("ready") || target == QLatin1String("no-permission")) p.captureTarget();
    if (target == QLatin1String("secure")) p.captureTarget(true);
    if (target == QLatin1String("no-permission")) {
        p.f.eventPosting->granted = false;
        // The fake's answer changes first and refresh() then makes the state read it again, all
        // before the panel is shown.
        p.state->permissions().refresh();
        // The middle shows the permissions then; the cards are built all the same.
    }
    p.show();
    const QString id = skill ? QStringLiteral("skill:s-sql") : QStringLiteral("prompt:p-reply");
    PickerResultRow* row = results(p)->row(id);
    // row() gives null for an id that is not listed, so the test stops here before using the
    // pointer.
    QVERIFY(row);
    QCOMPARE(row->copyButton()->text(), copyTitle);
    QCOMPARE(row->insertButton()->isEnabled(), insertEnabled);
    QCOMPARE(row->insertButton()->text(), skill ? QStringLiteral("Insert Skill") : QStringLiteral("Insert Prompt"));
    // The expected tip goes through the same helper, because Qt would otherwise treat a tool tip
    // that looks like markup as rich text.
    QCOMPARE(row->insertButton()->toolTip(), plainTextToolTip(insertTip));
    QCOMPARE(row->shareButton()->toolTip(), skill ? QStringLiteral("Share Skill") : QStringLiteral("Share Prompt"));
    QCOMPARE(row->shareButton()->targetID(), id);
    QCOMPARE(row->kindBadge()->fullText(), skill ? QStringLiteral("Skill Instruction") : QStringLiteral("Prompt"));
    // A prompt shows its category, a skill the file it came from; only prompts mark placeholders.
    QCOMPARE(row->trailingBadge()->fullText(), skill ? QStringLiteral("sql-review.md") : QStringLiteral("Email"));
    // Asks whether the symbol would show if the card did. isVisible() would fail in the
    // permissions case, where something else takes the list's place.
    QCOMPARE(row->variablesSymbol()->isVisibleTo(row), !skill);
    QCOMPARE(row->titleLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(row->previewLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(row->cardStyle(skill).stroke.role, skill ? Theme::Role::mint : Theme::Role::white);
}

// Placeholders come before everything else: such a prompt opens its form from the card or Copy
// even with a target ready. Without them the card inserts when it can and copies when it cannot.
void tst_PickerResults::cardActions_data() {
    QTest::addColumn<QString>("item");    // the result's id
    QTest::addColumn<QString>("control"); // card, copy, insert, share
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("outcome"); // inserted, copied, form, shared, nothing
    QTest::newRow("prompt card, ready: inserts") << "prompt:p-status" << "card" << true << "inserted";
    QTest::newRow("prompt card, not ready: copies") << "prompt:p-status" << "card" << false << "copied";
    QTest::newRow("prompt card with placeholders: the form") << "prompt:p-reply" << "card" << true << "form";
    QTest::newRow("prompt with placeholders, copy: the form") << "prompt:p-reply" << "copy" << true << "form";
    QTest::newRow("prompt Copy, ready") << "prompt:p-status" << "copy" << true << "copied";
    QTest::newRow("prompt Insert") << "prompt:p-status" << "insert" << true << "inserted";
    QTest::newRow("prompt Insert, not ready: disabled") << "prompt:p-status" << "insert" << false << "nothing";
    QTest::newRow("prompt Share") << "prompt:p-status" << "share" << true << "shared";
    QTest::newRow("skill card, ready: inserts as written") << "skill:s-tone" << "card" << true << "inserted";
    QTest::newRow("skill card, not ready: copies") << "skill:s-tone" << "card" << false << "copied";
    QTest::newRow("skill Copy") << "skill:s-tone" << "copy" << true << "copied";
    // Run without a target on purpose: sharing does not depend on one.
    QTest::newRow("skill Share") << "skill:s-tone" << "share" << false << "shared";
}

void tst_PickerResults::cardActions() {
    QFETCH(QString, item);
    QFETCH(QString, control);
    QFETCH(bool, ready);
    QFETCH(QString, outcome);
    Panel p(true, true, true);
    p.state->preferences().hotkeyTipDismissed = true;
    if (ready) p.captureTarget();
    p.show();
    PickerResultRow* row = results(p)->row(item);
    QVERIFY(row);
    const bool skill = item.startsWith(QLatin1String("skill:"));
    // Takes everything after the first colon, so "prompt:p-status" gives "p-status".
    const QString itemID = item.section(QLatin1Char(':'), 1);
    // Read before the click, so the expected text does not depend on what the action does to the
    // card or the list.
    const QString text = row->result().text();
    // A known marker on the clipboard, so that an action which copies nothing can be told from one
    // that does.
    p.f.setClipboardText(QStringLiteral("before"));

    // The click lands 30 from the right edge and 20 from the top. Without a point QTest would
    // click the middle of the card.
    if (control == QLatin1String("card")) QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 30, 20));
    if (control == QLatin1String("copy")) QTest::mouseClick(row->copyButton(), Qt::LeftButton);
    if (control == QLatin1String("insert")) QTest::mouseClick(row->insertButton(), Qt::LeftButton);
    if (control == QLatin1String("share")) QTest::mouseClick(row->shareButton(), Qt::LeftButton);
    p.settle();

    // Exactly one delivery for an insert and none for any other outcome, so a click that also set
    // off a second action would be noticed.
    QCOMPARE(p.f.delivery->calls.size(), outcome == QLatin1String("inserted") ? 1 : 0);
    if (outcome == QLatin1String("inserted")) {
        QCOMPARE(p.f.delivery->calls[0].rendered.text, text);
        QCOMPARE(p.f.dismissed, 1); // a successful delivery closes the panel
    }
    // A copy leaves the item's text and a share leaves the link. Inserting, opening the form and
    // pressing a disabled button must all leave the marker untouched.
    const QString clipboard = outcome == QLatin1String("copied")   ? text
                              : outcome == QLatin1String("shared") ? p.f.library->shareURL.toString()
                                                                   : QStringLiteral("before");
    QCOMPARE(p.f.clipboardText(), clipboard);
    QCOMPARE(p.state->activeVariablePrompt().has_value(), outcome == QLatin1String("form"));
    QCOMPARE(p.f.library->shares, outcome == QLatin1String("shared") ? QStringList{item} : QStringList());
    // The message is the same for a copied skill: it says "Prompt" there too.
    if (outcome == QLatin1String("copied")) QCOMPARE(p.state->lastInsertionResult()->message, QStringLiteral("Prompt copied to clipboard."));
    // Every action but a share records what it acted on first.
    const bool recordsSelection = outcome != QLatin1String("shared") && outcome != QLatin1String("nothing");
    // For a skill the check works both ways: the id must be selected after an insert or copy, and
    // must not be after a share.
    if (skill) QCOMPARE(p.state->selectedSkillID() == itemID, recordsSelection);
    else if (recordsSelection) QCOMPARE(p.state->selectedPromptID(), std::optional<QString>(itemID));
}

void tst_PickerResults::sectionsAndTheirHeaders() {
    Panel p(true, true, true);
    p.f.library->syncState = SyncState::synced(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));
    // The sync state is set and announced before the panel is shown. It supplies the subtitle of
    // the Prompts section.
    p.f.library->announce();
    p.show();
    // No recents: the prompts and the skills.
    QList<PickerSectionHeader*> headers = results(p)->headers();
    QCOMPARE(headers.size(), 2);
    QCOMPARE(headers[0]->titleLabel()->fullText(), QStringLiteral("Prompts"));
    QCOMPARE(headers[0]->subtitleLabel()->fullText(), p.f.library->syncState.title());
    QCOMPARE(headers[1]->titleLabel()->fullText(), QStringLiteral("Skills"));
    QCOMPARE(headers[1]->subtitleLabel()->fullText(), QStringLiteral("Reusable instructions"));
    // The first section starts flush with the top of the list; a later one keeps 10 above its
    // header to set it apart.
    QCOMPARE(headers[0]->layout()->contentsMargins().top(), 0);
    QCOMPARE(headers[1]->layout()->contentsMargins().top(), 10);
    QCOMPARE(shownIDs(p), (QStringList{"prompt:p-reply", "prompt:p-review", "prompt:p-summary", "prompt:p-status", "prompt:p-commit",
                                       "skill:s-tone", "skill:s-sql"}));
    // A blank query with recents: one "Recent" section, newest first, a prompt before a skill used at the same time.
    p.f.recents->promptIDs = {QStringLiteral("p-status"), QStringLiteral("p-gone")};
    // "p-gone" names no prompt in the library, so it must drop out without leaving a gap: three
    // recent ids give two cards.
    p.f.recents->skillIDs = {QStringLiteral("s-sql")};
    p.f.recents->usedAt = {{QStringLiteral("p-status"), QDateTime(QDate(2026, 3, 1), QTime(8, 0))},
                           {QStringLiteral("s-sql"), QDateTime(QDate(2026, 3, 1), QTime(8, 0))}};
    // A query of spaces and a line break counts as blank, which is what lets the Recent section
    // replace the other two.
    p.state->query = QStringLiteral("  \n");
    p.settle();
    // The headers are fetched again, because the earlier list describes the previous arrangement.
    headers = results(p)->headers();
    QCOMPARE(headers.size(), 1);
    QCOMPARE(headers[0]->titleLabel()->fullText(), QStringLiteral("Recent"));
    QCOMPARE(headers[0]->layout()->contentsMargins().top(), 0);
    QCOMPARE(shownIDs(p), (QStringList{"prompt:p-status", "skill:s-sql"}));
    // Headers not listed are hidden, not left on screen.
    for (PickerSectionHeader* header : results(p)->findChildren<PickerSectionHeader*>())
        QCOMPARE(header->isVisible(), headers.contains(header));
}

void tst_PickerResults::emptyState_data() {
    QTest::addColumn<bool>("emptyLibrary");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("description");
    QTest::newRow("empty library") << true << "" << QString::fromUtf8(
        "Your synced library will appear here. When you're ready, click into any text field and press ⇧⌘P.");
    // A library without items keeps its welcome text for a query of spaces. Only a search that
    // finds nothing gets the other sentence.
    QTest::newRow("empty library, blank query") << true << "   " << QString::fromUtf8(
        "Your synced library will appear here. When you're ready, click into any text field and press ⇧⌘P.");
    QTest::newRow("nothing matches") << false << "zzzz" << "Try another search, or create a new prompt or skill.";
}

void tst_PickerResults::emptyState() {
    QFETCH(bool, emptyLibrary);
    QFETCH(QString, query);
    QFETCH(QString, description);
    // The third flag fills the sample library, so it is the opposite of the row's emptyLibrary.
    Panel p(true, true, !emptyLibrary);
    p.show();
    p.state->query = query;
    p.settle();
    QVERIFY(!results(p)->showsList());
    QVERIFY(results(p)->emptyState()->isVisible());
    QCOMPARE(results(p)->emptyState()->descriptionLabel()->fullText(), description);
    // The keys have nothing to act on.
    QTest::keyClick(p.view->header()->searchField(), Qt::Key_Return);
    p.settle();
    QVERIFY(p.f.delivery->calls.isEmpty());
}

void tst_PickerResults::emptyStateButtons() {
    Panel p;
    p.show();
    // This prompt and the return route below are leftovers planted from earlier use. New Prompt
    // must clear the first and reset the second, or the editor would later return to the wrong
    // place.
    p.picker().libraryFillPrompt = prompt(QStringLiteral("p"), QStringLiteral("Letter"), QStringLiteral("Dear {{name}}"));
    p.picker().editorReturnRoute = PickerPanelRoute::library;
    QTest::mouseClick(results(p)->emptyState()->newPromptButton(), Qt::LeftButton);
    p.settle();
    QCOMPARE(p.picker().route(), PickerPanelRoute::newPrompt);
    QCOMPARE(p.picker().editorReturnRoute(), PickerPanelRoute::picker);
    QVERIFY(!p.picker().libraryFillPrompt());
    // Cancelling goes back to the return route, which New Prompt has just set to the picker.
    p.picker().editorCancelled();
    p.settle();
    QCOMPARE(p.picker().route(), PickerPanelRoute::picker);
    // New Skill closes the panel first, then shows the skill window.
    QTest::mouseClick(results(p)->emptyState()->newSkillButton(), Qt::LeftButton);
    // Checked without settling, so the panel has to be dismissed during the click itself.
    QCOMPARE(p.f.dismissed, 1);
    QVERIFY(SkillEditorController::shared().window());
    QVERIFY(SkillEditorController::shared().window()->isVisible());
    // The controller is shared by the whole process, so its window is hidden again and does not
    // stay in the way of later tests.
    SkillEditorController::shared().window()->hide();
}

void tst_PickerResults::keysMoveAndRunTheSelection() {
    Panel p(true, true, true);
    p.state->preferences().hotkeyTipDismissed = true;
    p.captureTarget();
    p.show();
    QWidget* search = p.view->header()->searchField();
    QVERIFY(search->hasFocus());
    // The first result is selected until the keys move the selection.
    QVERIFY(results(p)->row(QStringLiteral("prompt:p-reply"))->isSelected());
    // Settles after each key, so every move starts from a list that already shows the previous
    // one.
    const auto key = [&](Qt::Key k) {
        QTest::keyClick(search, k);
        p.settle();
    };
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    // Counting from the first card, three steps down lead from p-reply over p-review and p-summary
    // to p-status.
    QCOMPARE(p.picker().selectedResultID(), std::optional<QString>(QStringLiteral("prompt:p-status")));
    QVERIFY(results(p)->row(QStringLiteral("prompt:p-status"))->isSelected());
    QVERIFY(!results(p)->row(QStringLiteral("prompt:p-reply"))->isSelected());
    key(Qt::Key_Up);
    QCOMPARE(p.picker().selectedResultID(), std::optional<QString>(QStringLiteral("prompt:p-summary")));
    // It stops at both ends.
    for (int i = 0; i < 10; ++i) key(Qt::Key_Down);
    // From p-summary, the third of seven cards, four presses reach the last one. The other six
    // must neither wrap round nor clear the selection.
    QCOMPARE(p.picker().selectedResultID(), std::optional<QString>(QStringLiteral("skill:s-sql")));
    // The selected card is scrolled into view.
    PickerResultRow* last = results(p)->row(QStringLiteral("skill:s-sql"));
    QScrollArea* scroll = results(p)->scrollArea();
    // The card's bottom edge in the viewport's coordinates; at or above the viewport's height
    // means the card is not cut off below.
    const QPoint inViewport = last->mapTo(scroll->viewport(), QPoint(0, last->height()));
    QVERIFY2(inViewport.y() <= scroll->viewport()->height(), qPrintable(QString::number(inViewport.y())));
    for (int i = 0; i < 10; ++i) key(Qt::Key_Up);
    QCOMPARE(p.picker().selectedResultID(), std::optional<QString>(QStringLiteral("prompt:p-reply")));
    // Reaching the first card scrolls right to the top, so the section header above it shows as
    // well.
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);

    // Return runs the selected card's own action: a prompt without placeholders is inserted.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down); // "Weekly status update"
    key(Qt::Key_Return);
    QCOMPARE(p.f.delivery->calls.size(), 1);
    QCOMPARE(p.f.delivery->calls[0].rendered.prompt.id, QStringLiteral("p-status"));
    QCOMPARE(p.f.dismissed, 1);
    // Keypad Enter does the same; without a target the card copies instead.
    p.state->focusedTarget = std::shared_ptr<FocusedTarget>();
    // An empty pointer stands for no captured field. Settling lets the cards switch from inserting
    // to copying before the next key.
    p.settle();
    QTest::keyClick(search, Qt::Key_Enter, Qt::KeypadModifier);
    p.settle();
    // The count is still one from the first Return, so this key copied and did not deliver again.
    QCOMPARE(p.f.delivery->calls.size(), 1);
    // Index 3 is p-status, still selected after the earlier insert.
    QCOMPARE(p.f.clipboardText(), SampleLibrary::prompts()[3].text);
}

void tst_PickerResults::keysReachTheVariableForm() {
    Panel p(true, true, true);
    p.state->preferences().hotkeyTipDismissed = true;
    p.captureTarget();
    p.show();
    QWidget* search = p.view->header()->searchField();
    // "Polite reply" has placeholders: Return opens its form, whose fields take the keys.
    QTest::keyClick(search, Qt::Key_Return);
    p.settle();
    QVERIFY(p.state->activeVariablePrompt());
    // The form takes the place of the list, so the results must not be on screen at the same time.
    QVERIFY(!results(p)->isVisible());
    QCOMPARE(p.f.delivery->calls.size(), 0);
    QWidget* focused = QApplication::focusWidget();
    // If focus stayed in the search field, the name typed below would become a search and not the
    // value of a placeholder.
    QVERIFY(focused && focused != search);
    QTest::keyClicks(focused, QStringLiteral("Friday"));
    QTest::keyClick(focused, Qt::Key_Return);
    p.settle();
    // Return ran the form's Continue only, once.
    QCOMPARE(p.f.delivery->calls.size(), 1);
    // "Friday" has to appear where the first placeholder stood, so the text was filled in before
    // it was delivered.
    QVERIFY(p.f.delivery->calls[0].rendered.text.startsWith(QStringLiteral("Thank you for your message. I will get back to you by Friday.")));
}

void tst_PickerResults::newSearchStartsAtTheTop() {
    Panel p(true, true, true);
    p.show();
    QWidget* search = p.view->header()->searchField();
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    p.settle();
    // Makes sure the keys did set a selection, so the empty one below can only come from the new
    // search.
    QVERIFY(p.picker().selectedResultID());
    QTest::keyClicks(search, QStringLiteral("co"));
    p.settle();
    // No value means that nothing was picked by key. The first card is then shown as selected,
    // whichever one it is.
    QCOMPARE(p.picker().selectedResultID(), std::nullopt);
    QVERIFY(results(p)->rows().first()->isSelected());
}

// Each row names one input of the sections. Changing that input alone has to change the list,
// which guards against results kept from before.
void tst_PickerResults::sectionsFollowWhatTheyAreMadeOf_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("a category renamed (its name is searched)") << "category";
    QTest::newRow("a prompt retitled") << "prompt";
    QTest::newRow("a skill added") << "skill";
    QTest::newRow("a recent use") << "recent";
    QTest::newRow("the category filter") << "filter";
}

void tst_PickerResults::sectionsFollowWhatTheyAreMadeOf() {
    QFETCH(QString, change);
    Panel p(true, true, true);
    p.show();
    // Recents show only for a blank query. The other rows search for "email", so that a new name
    // or title can move an item in or out of the results.
    p.state->query = change == QLatin1String("recent") ? QString() : QStringLiteral("email");
    p.settle();
    const QStringList before = shownIDs(p);
    if (change == QLatin1String("category")) p.f.library->categoryList[0].name = QStringLiteral("Post");
    // Index 2 is p-summary, which the new title brings into a search for "email".
    if (change == QLatin1String("prompt")) p.f.library->promptList[2].title = QStringLiteral("Email summary");
    if (change == QLatin1String("skill"))
        p.f.library->skillList.append(SkillItem{QStringLiteral("s-mail"), QStringLiteral("Email etiquette"), QStringLiteral("Be brief."),
                                                std::nullopt, 5, std::nullopt});
    // The first recorded use turns the full list into a Recent section, since the query is blank
    // in this row.
    if (change == QLatin1String("recent")) p.f.recents->record(SampleLibrary::prompts()[4], std::nullopt);
    if (change == QLatin1String("filter")) p.state->selectedCategoryID = QStringLiteral("c-code");
    p.f.library->announce();
    p.settle();
    QVERIFY2(shownIDs(p) != before, qPrintable(shownIDs(p).join(QLatin1Char(' '))));
}

void tst_PickerResults::refreshThatChangesNothingMovesNothing() {
    Panel p(true, true, true);
    p.state->preferences().hotkeyTipDismissed = true;
    p.captureTarget();
    for (int i = 0; i < 6; ++i)
        p.f.library->promptList.append(prompt(QStringLiteral("extra-%1").arg(i), QStringLiteral("Extra %1").arg(i), QStringLiteral("x")));
    // With the six extra prompts the list is taller than its viewport. The check below confirms
    // this, since a list that cannot scroll would prove nothing about keeping its position.
    p.show();
    QScrollArea* scroll = results(p)->scrollArea();
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    QWidget* search = p.view->header()->searchField();
    QTest::keyClick(search, Qt::Key_Down);
    QTest::keyClick(search, Qt::Key_Down);
    p.settle();
    // Set after the selection has moved, because selecting a card scrolls it into view and would
    // change the position being recorded.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    const int scrolled = scroll->verticalScrollBar()->value();
    // Pointers are kept, not ids: the same cards must survive, not new ones that look alike.
    const QList<PickerResultRow*> before = results(p)->rows();
    QList<QRect> geometry;
    for (PickerResultRow* row : before) geometry.append(row->geometry());
    // Counts cards created so far, so one that was made and dropped during the refresh would show
    // up too.
    const int made = results(p)->cardsMade();
    // What the scrolling and the selection asked to paint is painted before counting.
    QTest::qWait(50);
    p.settle();
    PaintCounter counter;
    for (PickerResultRow* row : before) {
        row->installEventFilter(&counter);
        // A child gets its own paint events, so watching only the card would miss a label or
        // button that repaints.
        for (QWidget* child : row->findChildren<QWidget*>()) child->installEventFilter(&counter);
    }

    // The 45-second refresh: the same lists again, announced by the store.
    p.f.library->promptList = QList<PromptItem>(p.f.library->promptList);
    // The store announces although nothing differs, so the view has to notice that by itself and
    // leave the cards alone.
    p.f.library->announce();
    p.settle();
    // Gives a repaint that was merely scheduled time to arrive; otherwise the count could be read
    // too early.
    QTest::qWait(20);

    QCOMPARE(results(p)->rows(), before);
    QCOMPARE(results(p)->cardsMade(), made);
    for (qsizetype i = 0; i < before.size(); ++i) QCOMPARE(before[i]->geometry(), geometry[i]);
    QCOMPARE(scroll->verticalScrollBar()->value(), scrolled);
    // Two presses of Down from the first card select index 2, and that must hold after the
    // refresh.
    QCOMPARE(p.picker().selectedResultID(), std::optional<QString>(shownIDs(p)[2]));
    QVERIFY(before[2]->isSelected());
    QVERIFY(search->hasFocus());
    QCOMPARE(counter.paints, 0);
}

void tst_PickerResults::typingReusesCards() {
    Panel p(true, true, true);
    p.show();
    QWidget* search = p.view->header()->searchField();
    QTest::keyClicks(search, QStringLiteral("re"));
    p.settle();
    const QStringList wide = shownIDs(p);
    QVERIFY(wide.contains(QStringLiteral("prompt:p-review")));
    PickerResultRow* review = results(p)->row(QStringLiteral("prompt:p-review"));
    // Typed after "re", so the search is now "revi": narrower, but still matching the review
    // prompt.
    QTest::keyClicks(search, QStringLiteral("vi"));
    p.settle();
    // The card of a result still listed is the same card.
    QVERIFY(shownIDs(p).contains(QStringLiteral("prompt:p-review")));
    QCOMPARE(results(p)->row(QStringLiteral("prompt:p-review")), review);
    // However much is typed, only as many cards exist as were ever shown at once.
    for (const QString& text : {QStringLiteral("z"), QString(), QStringLiteral("s"), QString(), QStringLiteral("mail")}) {
        p.state->query = text;
        p.settle();
    }
    // Seven is the whole sample library, five prompts and two skills. A higher number would mean
    // that cards were made again when they could have been reused.
    QVERIFY(results(p)->cardsMade() <= 7);
    // This search also finds hidden cards, so ones put aside but never released would be counted.
    QVERIFY(results(p)->findChildren<PickerResultRow*>().size() <= 7);
}

// No time is measured here. The test limits how much text reaches the labels, which is what keeps
// layout and painting cheap for huge items.
void tst_PickerResults::enormousItemsStayQuick() {
    Panel p(true, true, true);
    // The placeholder comes after a million letters, far behind what the preview shows. The symbol
    // must still appear, so placeholders are looked for in the whole text.
    const QString megabyte = QString(1024 * 1024, QLatin1Char('w')) + QStringLiteral(" {{tail}}");
    p.f.library->promptList[0].text = megabyte;
    p.f.library->promptList[1].title = QString(512 * 1024, QLatin1Char('T'));
    p.show();
    PickerResultRow* big = results(p)->row(QStringLiteral("prompt:p-reply"));
    QVERIFY(big->previewLabel()->fullText().size() <= ResultPreview::longestWhole);
    QVERIFY(big->variablesSymbol()->isVisibleTo(big));
    PickerResultRow* long_ = results(p)->row(QStringLiteral("prompt:p-review"));
    // The title is cut to one line; the card stays inside the list.
    QVERIFY(long_->titleLabel()->text().size() < 2000);
    QVERIFY(long_->width() <= results(p)->scrollArea()->viewport()->width());
    QVERIFY(long_->titleLabel()->toolTip().size() < 4000);
}

void tst_PickerResults::feedbackSitsAboveTheList() {
    Panel p(true, true, true);
    p.show();
    QVERIFY(!results(p)->feedbackView()->isVisible());
    // Written straight into the state without a click, so only the display of a result is tested
    // and not how it came about.
    p.state->lastInsertionResult = InsertionResult{true, InsertionMethod::copiedOnly, QStringLiteral("Prompt copied to clipboard."), std::nullopt};
    p.settle();
    QVERIFY(results(p)->feedbackView()->isVisible());
    // Both positions are mapped into the results view, since the two widgets need not share a
    // parent; the smaller y is the higher one.
    QVERIFY(results(p)->feedbackView()->mapTo(results(p), QPoint(0, 0)).y() <
            results(p)->scrollArea()->mapTo(results(p), QPoint(0, 0)).y());
}

QTEST_MAIN(tst_PickerResults)
#include "tst_PickerResults.moc"
