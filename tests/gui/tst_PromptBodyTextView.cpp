/*
 * Drives a real PromptBodyTextView with keys, clipboard and cursor calls and compares it with the
 * published values it is bound to. Edits in the view reach the bound text and selection at once,
 * while a value set from outside reaches the view on a later turn of the event loop, so tests call
 * settle() after setting one. Ranges are a start and a length in UTF-16 units of the bound text.
 * They differ from document positions wherever the text holds a CRLF, which is two units in the
 * text but one position in the document.
 */
#include "UI/Editors/PromptBodyTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// Lets a test data column hold an optional range. The macro specialises a Qt template and has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<TextRange>)

// The prompt body view on real widgets: the text and the selection kept in step both ways, the
// text kept as the user gave it, insertion commands applied once.
class tst_PromptBodyTextView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingWritesTextAndSelectionBack();
    void aNewBoundTextChangesOnlyWhatDiffersAndCanBeUndone();
    void lineEndingsSurviveEditing_data();
    void lineEndingsSurviveEditing();
    void deletingALineBreakTakesTheWholePair();
    void pasteKeepsWhatWasPasted();
    void selectionIsMirroredInUnitsOfTheText();
    void boundSelectionAppliesOnlyWithANewText_data();
    void boundSelectionAppliesOnlyWithANewText();
    void theUsersEditWinsOverAPendingSelection();
    void commandIsAppliedOnce();
    void newerCommandSurvivesTheOlderClearing();
    void commandReplacesTheSelectionWithoutASelectionBinding();
    void tenMegabytePaste();
};

namespace {
// A view together with the values it is bound to. The view refers to these values, so they are
// declared before it and have to outlive it.
struct Bound {
    Published<QString> text;
    Published<std::optional<TextInsertionCommand>> pending;
    Published<std::optional<TextRange>> selection;
    std::unique_ptr<PromptBodyTextView> view;
    explicit Bound(const QString& initial = QString(), bool withSelection = true) : text(initial) {
        // Without a selection binding the view gets a null pointer. The member still exists, so a
        // test can check that it was never written.
        view = std::make_unique<PromptBodyTextView>(text, &pending, withSelection ? &selection : nullptr);
        view->resize(400, 300);
    }
    // Destroys the view while the values it is bound to still exist.
    ~Bound() { view.reset(); }
    // Runs one pass of the event loop. Work queued in several stages, such as applying a command
    // and then clearing it, can need more than one call.
    void settle() { QCoreApplication::processEvents(); }
    // Puts the caret at a position of the text.
    void caretAt(qint64 position) { view->selectRange(TextRange{position, 0}); }
    int undoSteps() const { return view->document()->availableUndoSteps(); }
};

const QString crlf = QStringLiteral("\r\n");
} // namespace

void tst_PromptBodyTextView::typingWritesTextAndSelectionBack() {
    Bound b(QStringLiteral("Hello"));
    QCOMPARE(b.view->toPlainText(), QStringLiteral("Hello"));
    QCOMPARE(b.undoSteps(), 0); // the first text is no edit to undo
    b.caretAt(5);
    QTest::keyClicks(b.view.get(), QStringLiteral(" you"));
    QCOMPARE(b.text(), QStringLiteral("Hello you"));
    // "Hello you" is 9 units long, so the caret is reported as an empty range at 9.
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{9, 0}));
    const int steps = b.undoSteps();
    // The re-render after typing finds nothing to do: caret and undo history stay.
    b.text = b.text();
    b.settle();
    QCOMPARE(b.view->textCursor().position(), 9);
    QCOMPARE(b.undoSteps(), steps);
    // Extends the selection one unit to the left, from 9 to 8. The range is reported from its
    // lower end with a positive length: start 8, length 1.
    QTest::keyClick(b.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{8, 1}));
}

void tst_PromptBodyTextView::aNewBoundTextChangesOnlyWhatDiffersAndCanBeUndone() {
    // Without a selection binding (the window editor's view) nothing moves the caret back.
    Bound b(QStringLiteral("Dear NAME, thanks for the call."), false);
    // The text is 31 units long. Replacing NAME (4 units) with {{name}} (8 units) in front of the
    // caret moves it to 31 + 4 = 35.
    b.caretAt(31); // at the end, after the stretch that changes
    b.text = QStringLiteral("Dear {{name}}, thanks for the call.");
    b.settle();
    QCOMPARE(b.view->toPlainText(), b.text());
    QCOMPARE(b.view->textCursor().position(), 35); // moved with its text, not reset to 0
    QVERIFY(b.view->document()->isUndoAvailable());
    // The user can take the change back in the view, in one step; the text follows.
    QTest::keyClick(b.view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(b.text(), QStringLiteral("Dear NAME, thanks for the call."));
}

void tst_PromptBodyTextView::lineEndingsSurviveEditing_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("expected");
    // Carets count units of the text: each CRLF counts as two, so the end of this text is at 7
    // although the document has only 5 positions before it.
    QTest::newRow("CRLF before the caret") << "a" + crlf + "b" + crlf + "c" << qint64(7) << "a" + crlf + "b" + crlf + "cx";
    QTest::newRow("CRLF after the caret") << "ab" + crlf + "c" << qint64(1) << "axb" + crlf + "c";
    QTest::newRow("lone CR") << QStringLiteral("a\rb") << qint64(3) << QStringLiteral("a\rbx");
    // QTextDocument::toPlainText() turns these separators into line feeds and a no-break space
    // into a plain space, so these rows fail if the bound text is simply read back from the
    // document.
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029c") << qint64(5)
                                                     << QStringLiteral("a\u2028b\u2029cx");
    QTest::newRow("no-break space") << QStringLiteral("a\u00a0b") << qint64(3) << QStringLiteral("a\u00a0bx");
    QTest::newRow("NUL and a lone surrogate") << QStringLiteral("a") + QChar(0) + QChar(0xD800) + QStringLiteral("b") << qint64(4)
                                              << QStringLiteral("a") + QChar(0) + QChar(0xD800) + QStringLiteral("bx");
    // Four kinds of break position in one text: the CRLF takes units 1-2, the LF unit 4 and the
    // lone CR unit 6, so caret 6 stands between "3" and the CR.
    QTest::newRow("mixed, typing in the middle") << "1" + crlf + "2\n3\r4" + crlf << qint64(6)
                                                 << "1" + crlf + "2\n3x\r4" + crlf;
}

void tst_PromptBodyTextView::lineEndingsSurviveEditing() {
    QFETCH(QString, initial);
    QFETCH(qint64, caret);
    QFETCH(QString, expected);
    Bound b(initial);
    QCOMPARE(b.text(), initial); // showing it rewrote nothing
    b.caretAt(caret);
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{caret, 0}));
    QTest::keyClick(b.view.get(), Qt::Key_X);
    QCOMPARE(b.text(), expected);
    // Typing a line break adds an LF and leaves the others alone.
    QTest::keyClick(b.view.get(), Qt::Key_Return);
    // The x went in at the caret, so the new break belongs one unit after it.
    QCOMPARE(b.text(), QString(expected).insert(caret + 1, u'\n'));
}

void tst_PromptBodyTextView::deletingALineBreakTakesTheWholePair() {
    Bound b("one" + crlf + "two");
    // The pair takes units 3 and 4, so 5 is the start of "two". One Backspace has to remove both
    // units; removing one would leave a stray CR or LF.
    b.caretAt(5);
    QTest::keyClick(b.view.get(), Qt::Key_Backspace);
    QCOMPARE(b.text(), QStringLiteral("onetwo"));
    // The new break is a plain LF, even though the break it replaces was a CRLF.
    QTest::keyClick(b.view.get(), Qt::Key_Return);
    QCOMPARE(b.text(), QStringLiteral("one\ntwo"));
}

void tst_PromptBodyTextView::pasteKeepsWhatWasPasted() {
    Bound b(QStringLiteral("[]"));
    b.caretAt(1);
    // Holds a CRLF, a no-break space and a lone CR directly before another CRLF, 17 units in all,
    // so the caret ends at 1 + 17 = 18.
    const QString pasted = "line 1" + crlf + "line\u00a02\r" + crlf;
    QApplication::clipboard()->setText(pasted);
    b.view->paste();
    QCOMPARE(b.text(), "[" + pasted + "]");
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{1 + pasted.size(), 0}));
    // Pasting over a selection replaces it.
    b.view->selectRange(TextRange{1, pasted.size()});
    QApplication::clipboard()->setText(QStringLiteral("x"));
    b.view->paste();
    QCOMPARE(b.text(), QStringLiteral("[x]"));
}

void tst_PromptBodyTextView::selectionIsMirroredInUnitsOfTheText() {
    const QString text = QStringLiteral("\U0001F600") + crlf + QStringLiteral("abc");
    Bound b(text);
    // Document positions: the emoji 0-2, the break 2, "abc" 3-6; in the text the break is 2-4.
    QTextCursor cursor = b.view->textCursor();
    // The cursor is a copy; setting the anchor and then the position changes nothing in the view
    // until setTextCursor().
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    b.view->setTextCursor(cursor);
    // Document positions 3 to 5 cover "ab". In the text the break is one unit longer, so the range
    // starts at 4 and keeps its length of 2.
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{4, 2}));
    cursor.setPosition(2);
    b.view->setTextCursor(cursor);
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{2, 0}));
    b.view->selectRange(TextRange{0, 2});
    QCOMPARE(b.view->textCursor().selectedText(), QStringLiteral("\U0001F600"));
}

void tst_PromptBodyTextView::boundSelectionAppliesOnlyWithANewText_data() {
    QTest::addColumn<QString>("newText");
    QTest::addColumn<std::optional<TextRange>>("stored");
    QTest::addColumn<int>("caret"); // the view's caret afterwards (document position)
    QTest::newRow("a range inside the new text") << "Hello {{x}}" << std::optional<TextRange>(TextRange{11, 0}) << 11;
    // The range would end at 1 + 5 = 6, past the 2 units of the new text. It is dropped whole and
    // not shortened, and the caret stays at the end.
    QTest::newRow("a range past its end is ignored") << "Hi" << std::optional<TextRange>(TextRange{1, 5}) << 2;
    QTest::newRow("an empty range at the end") << "Hey" << std::optional<TextRange>(TextRange{3, 0}) << 3;
    QTest::newRow("no range") << "Hey" << std::optional<TextRange>() << 3;
    // If the range were applied here, the caret would move to 1; staying at 5 shows that a
    // selection without a new text does nothing.
    QTest::newRow("the same text: nothing applied") << "Hello" << std::optional<TextRange>(TextRange{1, 0}) << 5;
}

void tst_PromptBodyTextView::boundSelectionAppliesOnlyWithANewText() {
    QFETCH(QString, newText);
    QFETCH(std::optional<TextRange>, stored);
    QFETCH(int, caret);
    Bound b(QStringLiteral("Hello"));
    b.caretAt(5);
    b.settle();
    // Both values are set before the event loop runs, so the view sees the text and its selection
    // together.
    b.text = newText;
    b.selection = stored;
    b.settle();
    QCOMPARE(b.view->toPlainText(), newText);
    QCOMPARE(b.view->textCursor().position(), caret);
}

void tst_PromptBodyTextView::theUsersEditWinsOverAPendingSelection() {
    Bound b(QStringLiteral("abc"));
    b.caretAt(1);
    b.text = QStringLiteral("abcdef");
    b.selection = TextRange{0, 0};
    QTest::keyClick(b.view.get(), Qt::Key_X); // before the next turn
    b.settle();
    // The new text is already in place when the key arrives, and the caret is still at 1. A lost
    // text would give "axbc", and an applied range at 0 would give "xabcdef".
    QCOMPARE(b.text(), QStringLiteral("axbcdef"));
    QCOMPARE(b.selection(), std::optional<TextRange>(TextRange{2, 0}));
}

void tst_PromptBodyTextView::commandIsAppliedOnce() {
    Bound b(QStringLiteral("Hi "), false);
    b.caretAt(3);
    const TextInsertionCommand command = TextInsertionCommand::make(QStringLiteral("{{name}}"));
    b.pending = command;
    b.pending = command; // an update that runs again before the clearing
    b.settle();
    QCOMPARE(b.text(), QStringLiteral("Hi {{name}}"));
    // The caret lands behind the inserted text: 3 + 8 = 11.
    QCOMPARE(b.view->textCursor().position(), 11);
    // The first pass applied the command; the second one runs the queued clearing.
    b.settle();
    QVERIFY(!b.pending());
    // The view remembers the id it applied last, so offering the same command directly is refused
    // as well.
    QVERIFY(!b.view->consume(command));
    b.pending = command; // the same id again: never applied twice
    b.settle();
    QCOMPARE(b.text(), QStringLiteral("Hi {{name}}"));
}

void tst_PromptBodyTextView::newerCommandSurvivesTheOlderClearing() {
    Bound b(QString(), false);
    const TextInsertionCommand first = TextInsertionCommand::make(QStringLiteral("{{a}}"));
    const TextInsertionCommand second = TextInsertionCommand::make(QStringLiteral("{{b}}"));
    b.pending = first;
    QCoreApplication::processEvents(); // first applied, its clearing queued
    b.pending = second;                // stored before that clearing runs
    // Leaves enough passes for the first command's clearing, the second insertion and its own
    // clearing. The older clearing may remove only its own command; otherwise {{b}} would be lost
    // before it was applied.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QCOMPARE(b.text(), QStringLiteral("{{a}}{{b}}"));
    QVERIFY(!b.pending());
}

void tst_PromptBodyTextView::commandReplacesTheSelectionWithoutASelectionBinding() {
    Bound b(QStringLiteral("\U0001F600 pick THIS word"), false);
    // The emoji takes two units, so THIS starts at 8. The 5 units of {{x}} replace it and the
    // caret ends at 8 + 5 = 13.
    b.view->selectRange(TextRange{8, 4});
    QVERIFY(!b.view->window()->isVisible()); // not in a shown window: no focus change, still inserted
    b.pending = TextInsertionCommand::make(QStringLiteral("{{x}}"));
    b.settle();
    QCOMPARE(b.text(), QStringLiteral("\U0001F600 pick {{x}} word"));
    QCOMPARE(b.view->selectedRange(), (TextRange{13, 0}));
    QVERIFY(!b.selection()); // the unbound selection was never written
}

void tst_PromptBodyTextView::tenMegabytePaste() {
    Bound b(QStringLiteral("start "));
    b.caretAt(6);
    QString huge;
    huge.reserve(10 * 1024 * 1024);
    while (huge.size() < 10 * 1024 * 1024) huge.append(QStringLiteral("A line of the pasted text {{v}}.\r\n"));
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto* data = new QMimeData();
    data->setText(huge);
    QApplication::clipboard()->setMimeData(data);
    b.view->paste();
    // Compares sizes first, so a failure does not print millions of characters. The check of the
    // last 100 units then also covers the final CRLF.
    QCOMPARE(b.text().size(), 6 + huge.size());
    QVERIFY(b.text().endsWith(huge.right(100)));
    // The whole paste has to be a single undo step: one Ctrl+Z brings back the text as it was
    // before.
    QTest::keyClick(b.view.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(b.text(), QStringLiteral("start "));
}

QTEST_MAIN(tst_PromptBodyTextView)
#include "tst_PromptBodyTextView.moc"
