// The editors as a user goes through them, against the Firestore, Authentication and Functions
// emulators: the real library store and optimization client under the picker panel and the
// skill window, driven through their widgets; what they saved is read back from the server.
#include "support/AppStateFixture.h"
#include "support/EmulatorREST.h"
#include "support/TaskOutcome.h"
#include "support/TestSupport.h"

#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "Services/Library/PromptOptimizationService.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Editors/ColorSwatchButton.h"
#include "UI/Editors/MenuBarPromptEditorView.h"
#include "UI/Editors/PromptBodyTextView.h"
#include "UI/Editors/SkillEditorController.h"
#include "UI/Editors/StorableText.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The test functions run in declaration order on one account and one emulator database that is
// emptied once, so what an earlier test saves is still there for the next. The prompt test counts
// on an empty library and has to stay first; the skill test counts skills alone; the last test
// compares with a count it takes itself.
class tst_EditorsEndToEnd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void promptWithANewCategoryOptimizedUndoneAndSaved();
    void skillImportedFromAMarkdownFile();
    void aBodyWithNulAndALoneSurrogate();

private:
    struct Desk;
    EmulatorREST::User m_user;
};

namespace {
const QString libraryID = QStringLiteral("kestavine-test");
// Firestore's REST format wraps a string as {"stringValue": ...} under "fields". A missing
// document, field or other value type gives an empty string here, so a comparison with expected
// text fails instead of crashing.
QString field(const QJsonObject& document, const QString& name) {
    return document[QStringLiteral("fields")][name][QStringLiteral("stringValue")].toString();
}
} // namespace

// The hub over the real cloud clients, signed in as the emulator's user.
struct tst_EditorsEndToEnd::Desk {
    AppStateFixture f;
    std::shared_ptr<LibraryStore> store;
    AppState* state = nullptr;
    // The two cloud services go into the fixture before make(), so that the hub is built over
    // them. Nothing here binds the store to a user directly; that follows from the sign-in. The
    // constructor does not wait for the library to load, so a test has to wait for isSynced()
    // before it relies on the store's lists.
    explicit Desk(const EmulatorREST::User& user) {
        Endpoints endpoints;
        endpoints.firestore = QUrl(EmulatorREST::firestoreBase());
        endpoints.functions = QUrl(QStringLiteral("http://") + TestSupport::emulatorHost(QStringLiteral("functions")));
        // One provider serves both the store and the optimization service, so their requests carry
        // the same user's ID token.
        const auto tokens = std::make_shared<FakeIDTokenProvider>(user.idToken);
        store = std::make_shared<LibraryStore>(std::make_shared<FirestoreRESTClient>(endpoints, QStringLiteral("demo-test")), tokens,
                                               libraryID, QUrl(QStringLiteral("https://kestavine.app/")));
        f.libraryStore = store;
        f.optimizationService = std::make_shared<PromptOptimizationService>(endpoints, QStringLiteral("demo-test"), tokens);
        state = &f.make();
        f.signIn(user.uid);
        f.settle();
    }
    // Fetches the document straight from the emulator, past the store's own lists, so a change
    // that was made locally but not written shows up. For a prompt the path is
    // artifacts/kestavine-test/users/<uid>/prompts/<id>.
    QJsonObject readBack(const QString& collection, const QString& id) const {
        return EmulatorREST::readDocument(QStringLiteral("artifacts/") + libraryID + QStringLiteral("/users/") +
                                          store->boundUserID().value_or(QString()) + QLatin1Char('/') + collection +
                                          QLatin1Char('/') + id);
    }
};

void tst_EditorsEndToEnd::initTestCase() {
    KESTAVINE_REQUIRE_EMULATOR("firestore");
    KESTAVINE_REQUIRE_EMULATOR("auth");
    KESTAVINE_REQUIRE_EMULATOR("functions");
    EmulatorREST::resetFirestore();
    // The time in milliseconds makes the address new for each run, since the accounts are not
    // reset here and signing up with a taken address would fail.
    m_user = EmulatorREST::signUp(QStringLiteral("editor-%1@example.com").arg(QDateTime::currentMSecsSinceEpoch()));
    QVERIFY(!m_user.idToken.isEmpty());
}

void tst_EditorsEndToEnd::promptWithANewCategoryOptimizedUndoneAndSaved() {
    Desk d(m_user);
    // Until the first sync is over, an empty category list could just mean that nothing has loaded
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(d.store->syncState->isSynced(), 20000);
    MenuBarPickerView picker(*d.state);
    picker.show();
    picker.state().openNewPromptEditor(PickerPanelRoute::picker);
    QTRY_VERIFY(picker.promptEditor() && picker.promptEditor()->isVisible());
    MenuBarPromptEditorView* editor = picker.promptEditor();
    QVERIFY(editor->emptyCategoriesLine()->isVisible());

    // A category, in blue.
    QTest::mouseClick(editor->newCategoryButton(), Qt::LeftButton);
    QTRY_VERIFY(editor->categoryNameField()->isVisible());
    QTest::keyClicks(editor->categoryNameField(), QStringLiteral("Emulator Writing"));
    // The index counts from zero, so this is the second swatch; the colour it stands for is
    // checked on the server's document below as #3b82f6.
    QTest::mouseClick(editor->swatches().at(1), Qt::LeftButton);
    QTRY_VERIFY(editor->createCategoryButton()->isEnabled());
    QTest::mouseClick(editor->createCategoryButton(), Qt::LeftButton);
    // The draft selects the new category once it has been created on the server, hence the long
    // wait. The ID is kept to compare with the saved prompt and to read the category back.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->draft().selectedCategoryID().isEmpty(), 20000);
    const QString categoryID = editor->draft().selectedCategoryID();
    QTRY_COMPARE(editor->categoryPicker()->currentText(), QStringLiteral("Emulator Writing"));

    // A title and a body with a variable inserted at the caret.
    QTest::keyClicks(editor->titleField(), QStringLiteral("Haiku"));
    editor->bodyView()->setFocus();
    QTest::keyClicks(editor->bodyView(), QStringLiteral("Write a haiku about "));
    // Typing moves on to another field here, yet the variable has to land at the body's caret,
    // after the trailing space.
    QTest::keyClicks(editor->variableField(), QStringLiteral("the topic"));
    QTRY_VERIFY(editor->insertButton()->isEnabled());
    QTest::mouseClick(editor->insertButton(), Qt::LeftButton);
    // "the topic" becomes the_topic, with the space turned into an underscore, and is wrapped in
    // double braces.
    const QString written = QStringLiteral("Write a haiku about {{the_topic}}");
    QTRY_COMPARE(editor->bodyView()->toPlainText(), written);
    QTRY_COMPARE(editor->chipNames(), QStringList{QStringLiteral("the_topic")});

    // Optimized by the callable, then undone.
    QTRY_VERIFY(editor->optimizeButton()->isEnabled());
    QTest::mouseClick(editor->optimizeButton(), Qt::LeftButton);
    // The emulated function answers with its input behind "Optimized: ", so the whole result is
    // known beforehand and also shows that the full body was sent.
    QTRY_COMPARE_WITH_TIMEOUT(editor->bodyView()->toPlainText(), QStringLiteral("Optimized: ") + written, 30000);
    QTRY_VERIFY(editor->undoOptimizeButton()->isVisible());
    QTest::mouseClick(editor->undoOptimizeButton(), Qt::LeftButton);
    // Undo must restore the text exactly, because this is the text that gets saved and compared
    // with the server's copy.
    QTRY_COMPARE(editor->bodyView()->toPlainText(), written);

    // Saved: the picker shows the library's prompts, and both are in the library and on the server.
    QTRY_VERIFY(editor->saveButton()->isEnabled());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(picker.state().route(), PickerPanelRoute::library, 20000);
    QCOMPARE(picker.state().libraryFilter(), LibraryFilter::prompts());
    const QList<PickerResult> listed = picker.state().libraryResults();
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed.front().isPrompt());
    // Dereferencing is valid because the QVERIFY above leaves the function when the result is not
    // a prompt.
    const PromptItem saved = *listed.front().promptItem();
    QCOMPARE(saved.title, QStringLiteral("Haiku"));
    QCOMPARE(saved.text, written);
    QCOMPARE(saved.categoryID, categoryID);
    QCOMPARE(d.state->selectedPromptID(), std::optional<QString>(saved.id));
    QCOMPARE(d.state->selectedCategoryID(), std::optional<QString>(categoryID));
    QCOMPARE(d.store->categories->size(), 1);
    QCOMPARE(d.store->categories->front().name, QStringLiteral("Emulator Writing"));

    const QJsonObject category = d.readBack(QStringLiteral("categories"), categoryID);
    QCOMPARE(field(category, QStringLiteral("name")), QStringLiteral("Emulator Writing"));
    QCOMPARE(field(category, QStringLiteral("color")), QStringLiteral("#3b82f6"));
    const QJsonObject prompt = d.readBack(QStringLiteral("prompts"), saved.id);
    QCOMPARE(field(prompt, QStringLiteral("text")), written);
    QCOMPARE(field(prompt, QStringLiteral("categoryId")), categoryID);
    QCOMPARE(field(prompt, QStringLiteral("createdBy")), m_user.uid);
}

void tst_EditorsEndToEnd::skillImportedFromAMarkdownFile() {
    Desk d(m_user);
    QTRY_VERIFY_WITH_TIMEOUT(d.store->syncState->isSynced(), 20000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("code-review.md"));
    // The heading is neither the first line nor the file name, so the expected title can come from
    // nowhere else. The CRLF line ends are there to show that the import keeps them.
    const QByteArray markdown("Reviews a change.\r\n\r\n## Emulator Review\r\n- Correctness first.\r\n");
    {
        // The inner scope closes the file, and so flushes it, before the import reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(markdown);
    }
    // Stands in for the file dialog, which a test could not operate. The path is captured by
    // value, as the shared controller may keep the function longer than this test's locals live.
    SkillEditorController::shared().setFileChooser([path](QWidget*) { return path; });
    MenuBarPickerView picker(*d.state);
    picker.show();
    picker.state().openSkillEditor();
    QTRY_VERIFY(SkillEditorController::shared().window() && SkillEditorController::shared().window()->isVisible());
    // A QPointer turns null when its widget is destroyed, so the wait below passes on deletion and
    // not on mere hiding. The plain editor pointer must not be used after that.
    QPointer<QWidget> window = SkillEditorController::shared().window();
    SkillEditorView* editor = SkillEditorController::shared().editor();
    QTest::mouseClick(editor->importButton(), Qt::LeftButton);
    QTRY_COMPARE(editor->nameField()->text(), QStringLiteral("Emulator Review"));
    QTRY_VERIFY(editor->createButton()->isEnabled());
    QTest::mouseClick(editor->createButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000); // the window closed itself after the save

    QCOMPARE(d.store->skills->size(), 1);
    const SkillItem skill = d.store->skills->front();
    QCOMPARE(skill.title, QStringLiteral("Emulator Review"));
    // White space is cut at both ends only: the final CRLF goes, the inner ones stay.
    QCOMPARE(skill.text, QString::fromUtf8(markdown).trimmed());
    QCOMPARE(skill.sourceFilename, std::optional<QString>(QStringLiteral("code-review.md")));
    QCOMPARE(d.state->selectedSkillID(), std::optional<QString>(skill.id));
    picker.state().libraryFilter = LibraryFilter::skills();
    QCOMPARE(picker.state().libraryResults().size(), 1);
    const QJsonObject stored = d.readBack(QStringLiteral("skills"), skill.id);
    QCOMPARE(field(stored, QStringLiteral("text")), QStringLiteral("Reviews a change.\r\n\r\n## Emulator Review\r\n- Correctness first."));
    QCOMPARE(field(stored, QStringLiteral("sourceFilename")), QStringLiteral("code-review.md"));
}

void tst_EditorsEndToEnd::aBodyWithNulAndALoneSurrogate() {
    Desk d(m_user);
    QTRY_VERIFY_WITH_TIMEOUT(d.store->syncState->isSynced(), 20000);
    const auto category = runToEnd(d.store->createCategory(QStringLiteral("Odd"), QStringLiteral("#ef4444")));
    QVERIFY(category->value);
    // The account still holds the prompt saved by the first test, so the count is taken as a
    // difference.
    const qsizetype promptsBefore = d.store->prompts->size();
    PromptDraft draft(*d.state);
    draft.title = QStringLiteral("Odd");
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // The server would keep a "?" for the lone surrogate: refused, the draft keeps it.
    draft.text = withNul + QChar(0xD800);
    draft.selectedCategoryID = category->value->id;
    bool saved = false;
    draft.savePrompt([&] { saved = true; });
    // Checked without waiting: the refusal comes during the call itself, before a request could
    // have been answered.
    QCOMPARE(draft.statusMessage()->text, StorableText::unstorableMessage);
    QCOMPARE(draft.text(), withNul + QChar(0xD800));
    // Without it the NUL is stored and read back as written.
    draft.text = withNul;
    draft.savePrompt([&] { saved = true; });
    // Waits for the end of saving and not for success, so a failed save is reported at once with
    // its message instead of running into the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!draft.isSaving(), 20000);
    QVERIFY2(saved, qPrintable(draft.statusMessage() ? draft.statusMessage()->text : QString()));
    // Exactly one more prompt also shows that the refused attempt stored nothing.
    QCOMPARE(d.store->prompts->size(), promptsBefore + 1);
    const QJsonObject stored = d.readBack(QStringLiteral("prompts"), *d.state->selectedPromptID());
    QCOMPARE(field(stored, QStringLiteral("text")), withNul);
}

QTEST_MAIN(tst_EditorsEndToEnd)
#include "tst_EditorsEndToEnd.moc"
