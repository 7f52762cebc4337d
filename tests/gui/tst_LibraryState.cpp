/*
 * Drives PickerViewState over an AppState and a fake library, with no view involved. Most tests
 * fill the fixture's library first, build the state with make(), sign in where the case needs it,
 * and then create the picker and ask it for counts, texts or actions. Effects are read back from
 * the state and from the fixture's records of clipboard writes, deliveries, shares and recent
 * prompts. The preview and item-count tests need no fixture, because they call static functions.
 */
#include "support/AppStateFixture.h"

#include "UI/Common/PreviewText.h"
#include "UI/Picker/PickerViewState.h"

#include <QTest>

// The library's state without widgets: the counts of the sidebar, the texts that follow the
// filter and the search, the preview rule, the library copy with Fill & Copy, and the row
// actions that must not act on an item the library no longer holds.
class tst_LibraryState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void counts_data();
    void counts();
    void countsAreOneWalkOverManyCategories();
    void texts_data();
    void texts();
    void itemCountText_data();
    void itemCountText();
    void preview_data();
    void preview();
    void previewOfAMegabyteLooksAtItsHead();
    void libraryCopy_data();
    void libraryCopy();
    void fillClosesWithoutCopying_data();
    void fillClosesWithoutCopying();
    void rowActions_data();
    void rowActions();
    void quitIsTheReplaceableAction();
};

namespace {
// The title is derived from the id, so "a" becomes "Title a". The default category "c1" need not
// exist in the library, and tests that do not look at categories leave it unresolved.
PromptItem prompt(const QString& id, const QString& text, const QString& category = QStringLiteral("c1")) {
    return PromptItem{id, QStringLiteral("Title ") + id, text, category, 0, std::nullopt};
}
SkillItem skill(const QString& id, const QString& text = QStringLiteral("Do it well.")) {
    return SkillItem{id, QStringLiteral("Skill ") + id, text, std::nullopt, 0, std::nullopt};
}
PromptCategory category(const QString& id, const QString& name) {
    return PromptCategory{id, name, std::nullopt, 0, std::nullopt};
}

// Two categories ("Mail" twice by name, as two ids), prompts in both, three whose category is
// gone or differs only in case, and two skills.
void fillCountLibrary(FakeLibrary& library) {
    library.categoryList = {category(QStringLiteral("c1"), QStringLiteral("Mail")),
                            category(QStringLiteral("c2"), QStringLiteral("Mail")),
                            category(QStringLiteral("c3"), QStringLiteral("Empty"))};
    // By exact id, c1 owns a and b, c2 owns c, and c3 owns nothing. The prompts d, e and f match
    // no category, so they can appear only under Prompts and All.
    library.promptList = {prompt(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("c1")),
                          prompt(QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("c1")),
                          prompt(QStringLiteral("c"), QStringLiteral("C"), QStringLiteral("c2")),
                          prompt(QStringLiteral("d"), QStringLiteral("D"), QStringLiteral("gone")),
                          prompt(QStringLiteral("e"), QStringLiteral("E"), QStringLiteral("C1")),
                          prompt(QStringLiteral("f"), QStringLiteral("F"), QString())};
    library.skillList = {skill(QStringLiteral("s1")), skill(QStringLiteral("s2"))};
}

// QString's fill constructor repeats a single UTF-16 code unit. The emoji family and the combined
// accent take several units each, so they have to be repeated as strings.
QString repeated(const QString& unit, int times) {
    QString s;
    for (int i = 0; i < times; ++i) s += unit;
    return s;
}
} // namespace

void tst_LibraryState::counts_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("count");
    // Six prompts and two skills from fillCountLibrary. Prompts without a matching category are
    // included, so All is more than the sum of the category counts.
    QTest::newRow("All: prompts and skills") << "all" << 8;
    QTest::newRow("Prompts") << "prompts" << 6;
    QTest::newRow("Skills") << "skills" << 2;
    // The prompts a and b. The prompt e carries "C1", and a comparison that ignored case would
    // raise this to 3.
    QTest::newRow("a category: only its own prompts") << "c1" << 2;
    QTest::newRow("a category of the same name, counted by its own id") << "c2" << 1;
    QTest::newRow("a category without prompts") << "c3" << 0;
    QTest::newRow("an id that differs only in case counts nothing") << "c1-upper" << 0;
}

void tst_LibraryState::counts() {
    QFETCH(QString, filter);
    QFETCH(int, count);
    AppStateFixture f;
    fillCountLibrary(*f.library);
    AppState& state = f.make();
    f.signIn();
    PickerViewState picker(state);
    LibraryFilter chosen = LibraryFilter::all();
    if (filter == QLatin1String("prompts")) chosen = LibraryFilter::prompts();
    else if (filter == QLatin1String("skills")) chosen = LibraryFilter::skills();
    else if (filter == QLatin1String("c1-upper")) chosen = LibraryFilter::category(QStringLiteral("C"));
    else if (filter != QLatin1String("all")) chosen = LibraryFilter::category(filter);
    QCOMPARE(picker.libraryItemCount(chosen), count);
    // The count of a filter is what the list shows for it with an empty search.
    picker.libraryFilter = chosen;
    // The default query is left alone here, so the list is limited by the filter only. This check
    // ties the number in the sidebar to the rows really listed, and would fail if the two applied
    // different rules.
    QCOMPARE(int(picker.libraryResults().size()), count);
}

void tst_LibraryState::countsAreOneWalkOverManyCategories() {
    AppStateFixture f;
    for (int c = 0; c < 50; ++c)
        f.library->categoryList.append(category(QStringLiteral("c%1").arg(c), QStringLiteral("Category %1").arg(c)));
    // The remainder spreads the prompts evenly: p0, p50, p100 and so on go to c0, which gives 1000
    // / 50 = 20 prompts for each category.
    for (int p = 0; p < 1000; ++p)
        f.library->promptList.append(prompt(QStringLiteral("p%1").arg(p), QStringLiteral("x"), QStringLiteral("c%1").arg(p % 50)));
    AppState& state = f.make();
    PickerViewState picker(state);
    // One call yields an object that answers all 51 lookups below, so reading a category's count
    // does not need another call to the picker.
    const PickerViewState::LibraryCounts counts = picker.libraryCounts();
    for (int c = 0; c < 50; ++c) QCOMPARE(counts.count(LibraryFilter::category(QStringLiteral("c%1").arg(c))), 20);
    QCOMPARE(counts.count(LibraryFilter::all()), 1000);
}

void tst_LibraryState::texts_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("categoryShare");
    // The blank column describes the query alone, while the placeholder and categoryShare columns
    // follow the filter alone.
    QTest::newRow("all") << "all" << "" << "Search all library items..." << true << false;
    QTest::newRow("prompts") << "prompts" << "mail" << "Search prompts..." << false << false;
    // White space of any of these kinds leaves the search blank, so a test for an empty string
    // would not be enough.
    QTest::newRow("skills, spaces and line breaks only") << "skills" << " \n\t " << "Search skills..." << true << false;
    // The stored name is "Mail", and the placeholder shows it as "mail". Only a category that the
    // library holds gives libraryFilterCategory() a value.
    QTest::newRow("a category: its name in lower case, and its share") << "c1" << "" << "Search mail..." << true << true;
    // The filter still carries the id "gone", but no category has it. The placeholder falls back
    // to the general word, and there is no category to share.
    QTest::newRow("a category that is gone") << "gone" << "" << "Search category..." << true << false;
}

void tst_LibraryState::texts() {
    QFETCH(QString, filter);
    QFETCH(QString, query);
    QFETCH(QString, placeholder);
    QFETCH(bool, blank);
    QFETCH(bool, categoryShare);
    AppStateFixture f;
    fillCountLibrary(*f.library);
    AppState& state = f.make();
    PickerViewState picker(state);
    if (filter == QLatin1String("prompts")) picker.libraryFilter = LibraryFilter::prompts();
    else if (filter == QLatin1String("skills")) picker.libraryFilter = LibraryFilter::skills();
    else if (filter != QLatin1String("all")) picker.libraryFilter = LibraryFilter::category(filter);
    picker.libraryQuery = query;
    QCOMPARE(picker.librarySearchPlaceholder(), placeholder);
    QCOMPARE(picker.librarySearchIsBlank(), blank);
    QCOMPARE(picker.libraryFilterCategory().has_value(), categoryShare);
}

void tst_LibraryState::itemCountText_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "0 items";
    QTest::newRow("one") << 1 << "1 item";
    QTest::newRow("two") << 2 << "2 items";
    QTest::newRow("ten thousand, no grouping") << 10000 << "10000 items";
}

void tst_LibraryState::itemCountText() {
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(PickerViewState::itemCountText(count), text);
}

void tst_LibraryState::preview_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("preview");
    const QString a110 = QString(110, QLatin1Char('a'));
    // The limit is 110 characters including the full stops. A text of exactly 110 is kept whole; a
    // text of 111 is cut to 107, and 107 + 3 makes 110 again.
    QTest::newRow("110 characters: whole") << a110 << a110;
    QTest::newRow("111 characters: 107 and three full stops") << a110 + QLatin1Char('b') << QString(107, QLatin1Char('a')) + "...";
    QTest::newRow("line feeds become spaces") << "one\ntwo\nthree" << "one two three";
    // Only the line feed is replaced, so the pair "\r\n" becomes a carriage return followed by a
    // space.
    QTest::newRow("carriage returns and tabs stay") << "one\r\ntwo\tthree" << "one\r two\tthree";
    QTest::newRow("empty") << "" << "";
    // Characters as the user sees them: a family of four code points and two surrogate pairs
    // joined counts once, an accent combined with its letter counts once.
    const QString family = QStringLiteral("👩‍👩‍👧");
    QTest::newRow("110 emoji families: whole") << repeated(family, 110) << repeated(family, 110);
    QTest::newRow("111 emoji families: 107 of them") << repeated(family, 111) << repeated(family, 107) + "...";
    const QString accented = QStringLiteral("e\u0301");
    // Each accented letter takes two code units, so the kept part is 214 units long. Counting
    // units instead would cut after 53 letters and half of the next one.
    QTest::newRow("111 combined accents: 107 of them") << repeated(accented, 111) << repeated(accented, 107) + "...";
    QTest::newRow("right-to-left text is cut by characters too")
        << repeated(QStringLiteral("ب"), 200) << repeated(QStringLiteral("ب"), 107) + "...";
    // The text has 106 + 3 + 10 = 119 characters, so it is cut at 107. That keeps the first of the
    // three line feeds, which turns into the space before the full stops.
    QTest::newRow("a line feed at the cut") << QString(106, QLatin1Char('a')) + "\n\n\n" + QString(10, QLatin1Char('z'))
                                            << QString(106, QLatin1Char('a')) + " ...";
}

void tst_LibraryState::preview() {
    QFETCH(QString, text);
    QFETCH(QString, preview);
    QCOMPARE(PreviewText::of(text), preview);
}

void tst_LibraryState::previewOfAMegabyteLooksAtItsHead() {
    // A megabyte in one paragraph, and one whose line feeds start far into it.
    QString body(1 << 20, QLatin1Char('x'));
    QCOMPARE(PreviewText::of(body), QString(107, QLatin1Char('x')) + "...");
    // The letter and its 5000 accents count as one character and the b's add 200, so 201 is over
    // the limit. The preview keeps the cluster and 106 b's, which is 5107 code units.
    QString combining = QStringLiteral("a") + QString(5000, QChar(0x0301)) + QString(200, QLatin1Char('b'));
    // One grapheme of 5001 code units, then the b's: the prefix must grow past the long cluster.
    QCOMPARE(PreviewText::of(combining), combining.left(5001 + 106) + "...");
}

void tst_LibraryState::libraryCopy_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("typed"); // name=value, in order; "-name" removes the entry
    QTest::addColumn<QString>("copied");
    QTest::newRow("no placeholders: copied at once, unchanged")
        << "Plain text with { braces }" << QStringList{} << QStringList{} << "Plain text with { braces }";
    QTest::newRow("one name twice: one field, both replaced")
        << "Dear {{name}}, thanks {{name}}." << QStringList{"name"} << QStringList{"name=Ada"} << "Dear Ada, thanks Ada.";
    // The spaces inside the braces are not part of the name, so both forms of topic are one field.
    // Fields follow their first appearance in the text, even though the row types author first.
    // The spaces around Grace add to those of the text, hence three before and two after.
    QTest::newRow("fields in the parser's order, values as typed, white space kept")
        << "{{ topic }} by {{author}} on {{topic}}" << QStringList{"topic", "author"}
        << QStringList{"author=  Grace ", "topic=Rust"} << "Rust by   Grace  on Rust";
    // An untouched field still has an entry with an empty value, and that value replaces the
    // placeholder. The next row removes the entry itself, and then the placeholder stays in the
    // copied text.
    QTest::newRow("a field left empty removes its placeholder")
        << "Hi {{name}}!{{sign}}" << QStringList{"name", "sign"} << QStringList{"name=Bo"} << "Hi Bo!";
    QTest::newRow("a name without an entry keeps its placeholder")
        << "Hi {{name}} {{sign}}" << QStringList{"name", "sign"} << QStringList{"name=Bo", "-sign"} << "Hi Bo {{sign}}";
}

void tst_LibraryState::libraryCopy() {
    QFETCH(QString, text);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, typed);
    QFETCH(QString, copied);
    AppStateFixture f;
    f.library->promptList = {prompt(QStringLiteral("p1"), text)};
    AppState& state = f.make();
    f.signIn();
    PickerViewState picker(state);
    // The result is true in both cases, whether the text was copied at once or the overlay opened
    // to ask for values. The prompt is also selected at this point, before any value is confirmed.
    QVERIFY(picker.copyPromptFromLibrary(f.library->promptList[0]));
    QCOMPARE(state.selectedPromptID(), std::optional<QString>(QStringLiteral("p1")));
    if (fields.isEmpty()) {
        QVERIFY(!picker.libraryFillPrompt());
    } else {
        // The overlay opens, nothing is copied yet, every value starts empty.
        QVERIFY(picker.libraryFillPrompt());
        QCOMPARE(f.clipboardWrites(), 0);
        QStringList names;
        for (const VariableToken& token : picker.libraryFillVariables()) names.append(token.name);
        QCOMPARE(names, fields);
        QCOMPARE(picker.libraryFillValues().keys().size(), fields.size());
        for (const QString& value : picker.libraryFillValues()) QVERIFY(value.isEmpty());
        for (const QString& entry : typed) {
            if (entry.startsWith(QLatin1Char('-'))) {
                // The values are changed in a copy and assigned back as a whole, because
                // setLibraryFillValue() sets an entry and is not used here to remove one.
                QMap<QString, QString> values = picker.libraryFillValues();
                values.remove(entry.mid(1));
                picker.libraryFillValues = values;
            } else {
                // The name ends at the first equals sign and the value is all that follows, so a
                // typed value may contain further equals signs.
                picker.setLibraryFillValue(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
            }
        }
        // Confirming writes the clipboard, closes the overlay and empties the values, so nothing
        // typed is left for the next prompt.
        picker.confirmLibraryFillCopy();
        QVERIFY(!picker.libraryFillPrompt());
        QVERIFY(picker.libraryFillValues().isEmpty());
    }
    // From here on both paths must agree: a direct copy and a confirmed one leave the same message
    // and the same entry in the recent prompts.
    QCOMPARE(f.clipboardText(), copied);
    QCOMPARE(state.lastInsertionResult()->message, QStringLiteral("Prompt copied to clipboard."));
    QCOMPARE(f.recents->recentIDs(), QStringList{QStringLiteral("p1")});
    QCOMPARE(state.palettePresented(), false); // nothing closed it: it was never opened here
    QCOMPARE(f.dismissed, 0);
}

void tst_LibraryState::fillClosesWithoutCopying_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("dismissed (backdrop, close, Cancel, Escape)") << "dismiss";
    QTest::newRow("Copy after a refresh took the prompt away") << "removed";
    QTest::newRow("Copy after a sign-out") << "signed out";
}

void tst_LibraryState::fillClosesWithoutCopying() {
    QFETCH(QString, way);
    AppStateFixture f;
    f.library->promptList = {prompt(QStringLiteral("p1"), QStringLiteral("To {{who}}"))};
    AppState& state = f.make();
    f.signIn();
    PickerViewState picker(state);
    picker.copyPromptFromLibrary(f.library->promptList[0]);
    picker.setLibraryFillValue(QStringLiteral("who"), QStringLiteral("Ada"));
    // Dismissing closes the overlay by itself. In the other two rows the library or the account
    // changes while the overlay is open, and the Copy that follows must notice this, close the
    // overlay and drop the values without copying.
    if (way == QLatin1String("dismiss")) picker.dismissLibraryFill();
    if (way == QLatin1String("removed")) f.library->promptList.clear();
    if (way == QLatin1String("signed out")) f.account->signOut();
    if (way != QLatin1String("dismiss")) picker.confirmLibraryFillCopy();
    QVERIFY(!picker.libraryFillPrompt());
    QVERIFY(picker.libraryFillValues().isEmpty());
    QCOMPARE(f.clipboardWrites(), 0);
    QVERIFY(!state.lastInsertionResult());
    // Confirming with nothing open does nothing; reopened, the values start empty.
    picker.confirmLibraryFillCopy();
    QCOMPARE(f.clipboardWrites(), 0);
    if (way == QLatin1String("dismiss")) {
        picker.copyPromptFromLibrary(f.library->promptList[0]);
        // The default "missing" separates two cases: an absent entry would return it, so equality
        // with the empty string shows that the entry exists and that "Ada" from the first opening
        // is gone.
        QCOMPARE(picker.libraryFillValues().value(QStringLiteral("who"), QStringLiteral("missing")), QString());
    }
}

void tst_LibraryState::rowActions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("library"); // "held", "removed" (a refresh took it) or "signed out"
    QTest::addColumn<bool>("acts");
    // Six actions in three library states give 18 rows. The action words must match the
    // comparisons in rowActions() exactly, and the checks there also rely on how the words begin
    // and end.
    for (const char* action : {"insert prompt", "copy prompt", "copy skill", "insert skill", "share prompt", "share skill"}) {
        QTest::addRow("%s, held", action) << action << "held" << true;
        QTest::addRow("%s, removed by a refresh", action) << action << "removed" << false;
        QTest::addRow("%s, signed out", action) << action << "signed out" << false;
    }
}

void tst_LibraryState::rowActions() {
    QFETCH(QString, action);
    QFETCH(QString, library);
    QFETCH(bool, acts);
    AppStateFixture f;
    // These copies outlive the changes to the lists below, as a row's item would, so each action
    // is given an item that the library may no longer hold.
    const PromptItem letter = prompt(QStringLiteral("p1"), QStringLiteral("Dear {{name}}"));
    const SkillItem review = skill(QStringLiteral("s1"), QStringLiteral("Check the diff."));
    f.library->promptList = {letter};
    f.library->skillList = {review};
    AppState& state = f.make();
    f.signIn();
    // The insert actions need somewhere to deliver to. With the target set in each row, a refused
    // insert is due to the library and not to a missing target.
    state.focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                          f.editor, nullptr, QStringLiteral("AXTextField"), std::nullopt,
                                                          f.time->now());
    PickerViewState picker(state);
    // The row was built from these; then the library changed under it.
    if (library == QLatin1String("removed")) {
        f.library->promptList.clear();
        f.library->skillList.clear();
    }
    if (library == QLatin1String("signed out")) f.account->signOut();

    bool started = false;
    // The row's action matches one of these lines, and the value returned says whether it began.
    // Without a match, started stays false.
    if (action == QLatin1String("insert prompt")) started = picker.insertPromptAsWritten(letter);
    if (action == QLatin1String("copy prompt")) started = picker.copyPromptFromLibrary(letter);
    if (action == QLatin1String("copy skill")) started = picker.copySkill(review);
    if (action == QLatin1String("insert skill")) started = picker.insertSkill(review);
    if (action == QLatin1String("share prompt")) started = picker.shareResult(PickerResult::prompt(letter));
    if (action == QLatin1String("share skill")) started = picker.shareResult(PickerResult::skill(review));
    // Work started by the action has to finish before the deliveries and shares are counted.
    f.settle();
    QCOMPARE(started, acts);

    const bool insert = action.startsWith(QLatin1String("insert"));
    // An action that is not an insert must deliver nothing, even when it succeeds; the shares are
    // checked the same way further down.
    QCOMPARE(f.delivery->calls.size(), acts && insert ? 1 : 0);
    if (acts && action == QLatin1String("insert prompt")) {
        // As written: the placeholder stays and no form opens.
        QCOMPARE(f.delivery->calls[0].rendered.text, QStringLiteral("Dear {{name}}"));
        QVERIFY(!state.activeVariablePrompt());
        QCOMPARE(state.selectedPromptID(), std::optional<QString>(QStringLiteral("p1")));
    }
    // Copying and inserting a skill both select it. Sharing is left out of this check.
    if (acts && action.endsWith(QLatin1String("skill")) && !action.startsWith(QLatin1String("share")))
        QCOMPARE(state.selectedSkillID(), std::optional<QString>(QStringLiteral("s1")));
    if (acts && action == QLatin1String("copy skill")) {
        QCOMPARE(f.clipboardText(), QStringLiteral("Check the diff."));
        QCOMPARE(state.lastInsertionResult()->message, QStringLiteral("Prompt copied to clipboard."));
    }
    // The prompt contains {{name}}, so copying it opens the overlay and waits for a value instead
    // of writing the clipboard.
    if (acts && action == QLatin1String("copy prompt")) QVERIFY(picker.libraryFillPrompt());
    const bool share = action.startsWith(QLatin1String("share"));
    QCOMPARE(f.library->shares.size(), acts && share ? 1 : 0);
    // A refused action must leave no trace: no message, no clipboard write, no overlay and no
    // share marked as running.
    if (!acts) {
        QVERIFY(!state.lastInsertionResult());
        QCOMPARE(f.clipboardWrites(), 0);
        QVERIFY(!picker.libraryFillPrompt());
        QVERIFY(!picker.sharingTargetID());
    }
}

void tst_LibraryState::quitIsTheReplaceableAction() {
    AppStateFixture f;
    AppState& state = f.make();
    PickerViewState picker(state);
    int quits = 0;
    // quit() calls whatever quitAction holds, so replacing it lets the test count the call while
    // the process goes on.
    picker.quitAction = [&quits] { ++quits; };
    picker.quit();
    QCOMPARE(quits, 1);
}

QTEST_MAIN(tst_LibraryState)
#include "tst_LibraryState.moc"
