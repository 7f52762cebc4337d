/*
 * Drives the skill editor through the controller's shared instance, the way a user would: open it,
 * type or click, let pending work run, then check the widgets, the draft and what the fake library
 * recorded. Each test makes its own Window, which builds an AppState over fakes and answers the
 * file chooser. The controller outlives these fixtures, so cleanup() has to leave it without a
 * window for the next test. Time is virtual, so a delayed save ends only when a test advances the
 * clock, and checks come after settleAll().
 */
#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/BoundTextEdit.h"
#include "UI/Editors/SkillEditorController.h"
#include "UI/Editors/SkillEditorView.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The "New Skill" window and its form, driven as a person would over a fake library, with the
// file dialog replaced by a chooser the test answers.
class tst_SkillEditorView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void windowIsMadeOnceAndForgottenWhenClosed();
    void closeWithoutAWindowDoesNothing();
    void anEmptyForm();
    void importThroughTheChooser();
    void returnCreatesOnlyWhenItCan();
    void saveClosesOnlyTheWindowThatSaved();
    void failedSaveKeepsTheWindow();
    void snapshots_data();
    void snapshots();
};

namespace {
// The base supplies the fakes and `state`; the constructor has to call make() because open()
// dereferences `state`.
struct Window : AppStateFixture {
    QTemporaryDir files;
    QStringList chosen; // what the chooser answers, one per call
    Window() {
        make();
        signIn();
        // An empty queue answers with a null string, which stands for a cancelled dialog. The
        // lambda captures this Window, so its answers are valid only while the Window lives.
        SkillEditorController::shared().setFileChooser([this](QWidget*) { return chosen.isEmpty() ? QString() : chosen.takeFirst(); });
    }
    SkillEditorController& controller() { return SkillEditorController::shared(); }
    SkillEditorView* editor() { return controller().editor(); }
    void open() {
        controller().show(*state);
        settleAll();
    }
    // Runs due tasks first, then the Qt events they may have queued. processEvents() leaves
    // deferred deletes in the queue, so they are flushed separately; without that a closed window
    // could still exist when a test checks for it.
    void settleAll() {
        settle();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns the full path. The QFile closes as it goes out of scope, so the bytes are on disk
    // before the caller hands the path to the chooser.
    QString write(const QString& name, const QByteArray& bytes) {
        QFile file(files.filePath(name));
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write");
        file.write(bytes);
        return file.fileName();
    }
};
} // namespace

// Qt Test calls this after every test function and data row, when the test's Window is already
// destroyed, so it reaches the controller through shared().
void tst_SkillEditorView::cleanup() {
    SkillEditorController::shared().close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!SkillEditorController::shared().window());
}

void tst_SkillEditorView::windowIsMadeOnceAndForgottenWhenClosed() {
    Window w;
    w.open();
    // A QPointer turns null when its object is destroyed, so the later check proves the window was
    // deleted and not just hidden.
    QPointer<QWidget> first = w.controller().window();
    QVERIFY(first && first->isVisible());
    QCOMPARE(first->windowTitle(), QStringLiteral("New Skill"));
    QCOMPARE(first->size(), SkillEditorController::contentSize);
    QCOMPARE(first->minimumSize(), QSize(760, 560));
    QTest::keyClicks(w.editor()->nameField(), QStringLiteral("Half typed"));
    w.settleAll();
    // Showing again brings the same window, with what was typed.
    w.open();
    QCOMPARE(w.controller().window(), first.data());
    QCOMPARE(w.editor()->nameField()->text(), QStringLiteral("Half typed"));
    // Closed: the next show makes a new window with an empty form.
    first->close();
    w.settleAll();
    QVERIFY(!first);
    QVERIFY(!w.controller().window());
    w.open();
    QVERIFY(w.controller().window());
    QCOMPARE(w.editor()->nameField()->text(), QString());
}

void tst_SkillEditorView::closeWithoutAWindowDoesNothing() {
    QVERIFY(!SkillEditorController::shared().window());
    SkillEditorController::shared().close();
    QVERIFY(!SkillEditorController::shared().window());
}

void tst_SkillEditorView::anEmptyForm() {
    Window w;
    w.open();
    SkillEditorView* e = w.editor();
    // Empty text has no words but still counts as one line.
    QCOMPARE(e->statsLine()->text(), QStringLiteral("0 words \u2022 1 lines"));
    QCOMPARE(e->previewTitle()->text(), QStringLiteral("Untitled Skill"));
    QCOMPARE(e->previewText()->text(), QStringLiteral("Skill instructions will appear here."));
    QCOMPARE(e->sourceLine()->fullText(), QStringLiteral("Paste a skill, or import a plain text / Markdown file."));
    QVERIFY(!e->createButton()->isEnabled());
    QVERIFY(!e->statusLine()->isVisible());
    // The counts and the preview follow every keystroke.
    e->instructionsView()->setFocus();
    // Two words, a line break and a third word give "3 words" and "2 lines".
    QTest::keyClicks(e->instructionsView(), QStringLiteral("one two"));
    QTest::keyClick(e->instructionsView(), Qt::Key_Return);
    QTest::keyClicks(e->instructionsView(), QStringLiteral("three"));
    w.settleAll();
    QCOMPARE(e->statsLine()->text(), QStringLiteral("3 words \u2022 2 lines"));
    QCOMPARE(e->previewText()->text(), QStringLiteral("one two\nthree"));
    // Plain text format shows any markup in a skill as typed instead of rendering it.
    QCOMPARE(e->previewText()->textFormat(), Qt::PlainText);
}

void tst_SkillEditorView::importThroughTheChooser() {
    Window w;
    w.open();
    SkillEditorView* e = w.editor();
    QTest::keyClicks(e->instructionsView(), QStringLiteral("typed before"));
    // Cancelled: nothing happens.
    QTest::mouseClick(e->importButton(), Qt::LeftButton);
    w.settleAll();
    // `chosen` is still empty here, so the chooser returned a null string and the draft kept its
    // text.
    QCOMPARE(w.editor()->draft().text(), QStringLiteral("typed before"));
    w.chosen = {w.write(QStringLiteral("review.md"), "# Code Review\r\nCheck the diff.\r\n")};
    QTest::mouseClick(e->importButton(), Qt::LeftButton);
    w.settleAll();
    // The name comes from the file's heading, "# Code Review", and not from the file name,
    // "review".
    QCOMPARE(e->nameField()->text(), QStringLiteral("Code Review"));
    // The draft keeps the file's CRLF line ends, while the text view reports the same text with
    // plain line feeds.
    QCOMPARE(e->draft().text(), QStringLiteral("# Code Review\r\nCheck the diff.\r\n"));
    QCOMPARE(e->instructionsView()->toPlainText(), QStringLiteral("# Code Review\nCheck the diff.\n"));
    QCOMPARE(e->sourceLine()->fullText(), QStringLiteral("Imported from review.md"));
    QCOMPARE(e->statusLine()->text(), QStringLiteral("Imported review.md."));
    QCOMPARE(e->statusLine()->tint().role, Theme::Role::secondary);
    // The "#" counts as a word: #, Code, Review, Check, the, diff. make six. The final line break
    // doesn't start a third line.
    QCOMPARE(e->statsLine()->text(), QStringLiteral("6 words \u2022 2 lines"));
    // What was typed before is one undo away.
    QTest::keyClick(e->instructionsView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(e->draft().text(), QStringLiteral("typed before"));
    // A refused file says why in red.
    w.chosen = {w.write(QStringLiteral("image.png"), "\x89PNG\r\n\x1a\n\xff")};
    QTest::mouseClick(e->importButton(), Qt::LeftButton);
    w.settleAll();
    QCOMPARE(e->statusLine()->text(), QStringLiteral("Couldn't import that file: \"image.png\" isn't UTF-8 text."));
    QCOMPARE(e->statusLine()->tint().role, Theme::Role::red);
}

void tst_SkillEditorView::returnCreatesOnlyWhenItCan() {
    Window w;
    w.open();
    SkillEditorView* e = w.editor();
    // Name and instructions are both empty, so Return must not reach the library.
    QTest::keyClick(e->nameField(), Qt::Key_Return);
    w.settleAll();
    QVERIFY(w.library->creates.isEmpty());
    QTest::keyClicks(e->nameField(), QStringLiteral("Review"));
    QTest::keyClicks(e->instructionsView(), QStringLiteral("Line"));
    QTest::keyClick(e->instructionsView(), Qt::Key_Return); // a line break, not a save
    w.settleAll();
    QVERIFY(w.library->creates.isEmpty());
    QTest::keyClick(e->nameField(), Qt::Key_Return);
    w.settleAll();
    // The instructions held "Line" and a line break, yet the recorded entry has "Line" alone.
    QCOMPARE(w.library->creates, QStringList{QStringLiteral("skill:Review:Line:(none)")});
    QVERIFY(!w.controller().window());
}

void tst_SkillEditorView::saveClosesOnlyTheWindowThatSaved() {
    Window w;
    w.open();
    // The draft is set directly, not typed, so the form needs the settleAll() below to catch up
    // before the click; a disabled button would ignore it.
    w.editor()->draft().title = QStringLiteral("First");
    w.editor()->draft().text = QStringLiteral("One");
    // Holds the save open for 500 ms of virtual time. settleAll() doesn't move the clock, so the
    // save is still running when the window is closed and replaced.
    w.library->createDelay = std::chrono::milliseconds(500);
    w.settleAll();
    QTest::mouseClick(w.editor()->createButton(), Qt::LeftButton);
    w.settleAll();
    QVERIFY(!w.editor()->createButton()->isEnabled());
    // The user closes it while it saves and opens a new one.
    w.controller().close();
    w.settleAll();
    w.open();
    QPointer<QWidget> second = w.controller().window();
    QTest::keyClicks(w.editor()->nameField(), QStringLiteral("Second, unsaved"));
    w.advance(500);
    w.settleAll();
    // The first save still completes after its window is gone: the skill is stored and selected,
    // and the second window keeps its typed name.
    QCOMPARE(w.library->skillList.size(), 1);
    QVERIFY(second && second->isVisible());
    QCOMPARE(w.editor()->nameField()->text(), QStringLiteral("Second, unsaved"));
    QCOMPARE(w.state->selectedSkillID(), std::optional<QString>(w.library->skillList.front().id));
}

void tst_SkillEditorView::failedSaveKeepsTheWindow() {
    Window w;
    w.open();
    w.editor()->draft().title = QStringLiteral("Review");
    w.editor()->draft().text = QStringLiteral("Check");
    w.library->createError = QStringLiteral("Sign in before creating or sharing prompts, skills, or categories.");
    w.settleAll();
    QTest::mouseClick(w.editor()->createButton(), Qt::LeftButton);
    w.settleAll();
    QVERIFY(w.controller().window() && w.controller().window()->isVisible());
    QCOMPARE(w.editor()->statusLine()->text(), *w.library->createError);
    QCOMPARE(w.editor()->statusLine()->tint().role, Theme::Role::red);
    // The button is enabled again after the failure, so the same draft can be submitted once more.
    QVERIFY(w.editor()->createButton()->isEnabled());
}

// Qt Test runs this before snapshots(), which then runs once per row; `name` is also passed on as
// the snapshot's name.
void tst_SkillEditorView::snapshots_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty") << "skill-editor-empty" << false;
    QTest::newRow("imported") << "skill-editor-imported" << true;
}

void tst_SkillEditorView::snapshots() {
    QFETCH(QString, name);
    QFETCH(bool, filled);
    Window w;
    // The chooser's answer must be queued before the import click, or the click would count as a
    // cancel.
    if (filled)
        w.chosen = {w.write(QStringLiteral("code-review.md"),
                            "# Senior Code Reviewer\n\nReview the diff as a senior engineer would.\n\n## Checklist\n"
                            "- Correctness first: edge cases, error paths, data loss.\n- Tests that catch real faults.\n"
                            "- Names a reader understands.\n\nAnswer with a short summary, then the findings by severity.\n")};
    w.open();
    if (filled) QTest::mouseClick(w.editor()->importButton(), Qt::LeftButton);
    w.settleAll();
    QWidget* window = w.controller().window();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(window, name)) {
        // Checked before loading, so a missing path fails with the snapshot's name and not as a
        // size mismatch.
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        QCOMPARE(QImage(path).size(), SkillEditorController::contentSize);
    }
}

// Provides main() with a QApplication, which widgets need. The .moc include follows because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_SkillEditorView)
#include "tst_SkillEditorView.moc"
