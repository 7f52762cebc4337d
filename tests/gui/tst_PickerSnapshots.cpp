/*
 * Puts a fixture-built application state into one named situation, shows the real picker view over
 * it and saves a light and a dark picture. Fakes that the state may read while it is being built
 * are filled before make(), and sign-in comes after it. Targets, outcomes and queries are then
 * written straight into the state, and the view is built last. Two tests are driven by tables and
 * check the size of the saved pictures, while a third lays out the shared widgets on a plain
 * sheet. Pending events must be processed before saving, or a picture could miss late changes.
 */
#include "support/AppStateFixture.h"
#include "support/SampleLibrary.h"
#include "support/WidgetSnapshot.h"

#include "UI/Common/CapsuleBadge.h"
#include "UI/Common/CardFrame.h"
#include "UI/Common/ProminentButton.h"
#include "UI/Common/ShareButton.h"
#include "UI/Common/ShareConfirmationBannerView.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Picker/InsertionFeedbackView.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

// Renders the picker's states in both palettes into <build>/snapshots, for a person to look at;
// each rendering must at least come out at the panel's size.
class tst_PickerSnapshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs the slot ending in _data first to fill the table for the slot without that
    // ending, so each pair must keep matching names.
    void states_data();
    void states();
    void pickerStates_data();
    void pickerStates();
    void sharedPieces();
};

// The name column is handed to saveLightAndDark, so it has to be unique here and in
// pickerStates_data as well; the pictures share one folder.
void tst_PickerSnapshots::states_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("permissions");
    QTest::addColumn<bool>("target");
    QTest::addColumn<bool>("banner");
    QTest::addColumn<int>("route");
    // The route column is declared as int and QTest insists that a streamed value has the column's
    // type, so the enum is cast here and cast back in states().
    const int picker = int(PickerPanelRoute::picker);
    QTest::newRow("signed out") << "picker-signed-out" << false << true << false << false << picker;
    QTest::newRow("signed in, ready") << "picker-signed-in" << true << true << true << false << picker;
    QTest::newRow("signed in, share banner") << "picker-share-banner" << true << true << true << true << picker;
    QTest::newRow("permissions missing") << "picker-permissions" << true << false << false << false << picker;
    QTest::newRow("settings route") << "picker-settings" << true << true << true << false << int(PickerPanelRoute::settings);
}

void tst_PickerSnapshots::states() {
    QFETCH(QString, name);
    QFETCH(bool, signedIn);
    QFETCH(bool, permissions);
    QFETCH(bool, target);
    QFETCH(bool, banner);
    QFETCH(int, route);
    AppStateFixture f;
    // Set before make(), so anything the new state reads while it is being built already has this
    // row's value.
    f.trust->trusted = permissions;
    AppState& state = f.make();
    if (signedIn) f.signIn();
    if (target) {
        // The capture time comes from the fixture's clock, so the target's age is measured against
        // the same clock as everything else in the fixture.
        state.focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                              f.editor, nullptr, QStringLiteral("AXTextField"), std::nullopt,
                                                              f.time->now());
    }
    // The confirmation is written into the state directly; no share runs in this test, so the
    // banner does not depend on the share gate.
    if (banner)
        state.shareConfirmation = ShareConfirmation{QUuid::createUuid(), QStringLiteral("Weekly status update"),
                                                    QUrl(QStringLiteral("https://share.example.com/public?promptId=u_p_1")),
                                                    f.time->now()};
    // Declared after the fixture, so it is destroyed before the fixture and the state that it
    // shows.
    MenuBarPickerView view(state);
    view.state().route = PickerPanelRoute(route);
    view.show();
    QApplication::processEvents();
    // An empty path fails the row under its name. The picture is then read back from disk, where
    // an unreadable file gives a null image of size 0 x 0 and fails the size check too. QImage
    // counts pixels, not scaled units, so 520 x 640 expects one pixel per unit.
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&view, name)) {
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
}

// The setup column is a small command: either a whole word, or a prefix with an argument after the
// colon. pickerStates() compares it in several independent blocks, so one word can trigger more
// than one: "form-failed" both opens the form and adds a failed outcome.
void tst_PickerSnapshots::pickerStates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setup");
    QTest::newRow("results") << "picker-results" << "";
    QTest::newRow("recent") << "picker-recent" << "recent";
    QTest::newRow("search") << "picker-search" << "query:re";
    QTest::newRow("keyboard selection") << "picker-selection" << "select:2";
    QTest::newRow("no field captured") << "picker-not-ready" << "no-target";
    QTest::newRow("no match") << "picker-no-match" << "query:zzzz";
    QTest::newRow("empty library") << "picker-empty-library" << "empty";
    QTest::newRow("variable form") << "picker-variables" << "form";
    QTest::newRow("variable form after a failure") << "picker-variables-failed" << "form-failed";
    QTest::newRow("failed insertion") << "picker-insert-failed" << "failed";
    QTest::newRow("sharing") << "picker-sharing" << "sharing";
    QTest::newRow("long, right-to-left and emoji titles") << "picker-long-titles" << "long";
    QTest::newRow("both permissions missing") << "picker-permissions-none" << "no-permissions";
}

void tst_PickerSnapshots::pickerStates() {
    QFETCH(QString, name);
    QFETCH(QString, setup);
    AppStateFixture f;
    f.library->categoryList = SampleLibrary::categories();
    // Only prompts and skills are emptied; the categories stay, so the "empty" row shows a library
    // that has categories but no items.
    f.library->promptList = setup == QLatin1String("empty") ? QList<PromptItem>() : SampleLibrary::prompts();
    f.library->skillList = setup == QLatin1String("empty") ? QList<SkillItem>() : SampleLibrary::skills();
    // A fixed moment instead of the present one, so this input is the same on each run.
    f.library->syncState = SyncState::synced(QDateTime(QDate(2026, 3, 2), QTime(9, 41)));
    // Both flags go off here, whereas the "permissions missing" row of states_data() takes away
    // only the first.
    if (setup == QLatin1String("no-permissions")) {
        f.trust->trusted = false;
        f.eventPosting->granted = false;
    }
    AppState& state = f.make();
    f.signIn();
    // The tip shows in the first rendering only.
    state.preferences().hotkeyTipDismissed = !setup.isEmpty();
    if (setup != QLatin1String("no-target"))
        state.focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                              f.editor, nullptr, QStringLiteral("AXTextField"), std::nullopt,
                                                              f.time->now());
    // Recent items are kept as ids in two lists, one for prompts and one for skills, so these must
    // be ids that the sample library contains.
    if (setup == QLatin1String("recent")) {
        f.recents->promptIDs = {QStringLiteral("p-status"), QStringLiteral("p-reply")};
        f.recents->skillIDs = {QStringLiteral("s-tone")};
    }
    // Stresses the layout with right-to-left text, joined emoji, a word of 300 letters without a
    // break and a body of 1,048,576 characters; the panel must still come out at 520 x 640.
    // Indexes 0 to 2 need at least three sample prompts and one category.
    if (setup == QLatin1String("long")) {
        f.library->promptList[0].title = QString(40, QChar(0x05D0)) + QStringLiteral(" שלום עולם, תשובה מנומסת");
        f.library->promptList[1].title = QStringLiteral("🚀✨ Launch notes 👩‍👩‍👧‍👦 ") + QString(300, QLatin1Char('x'));
        f.library->promptList[1].text = QString(1024 * 1024, QLatin1Char('y'));
        f.library->promptList[2].title = QStringLiteral("ملخص للجمهور {{audience}}");
        f.library->categoryList[0].name = QStringLiteral("A very long category name that does not fit");
    }
    // mid(6) drops the six characters of "query:", so "query:re" searches for "re" and
    // "query:zzzz" for "zzzz".
    if (setup.startsWith(QLatin1String("query:"))) state.query = setup.mid(6);
    // value(0) and not [0]: in the "empty" row the list has no first element, and value() then
    // returns a default prompt instead of reading out of range.
    const PromptItem reply = f.library->promptList.value(0);
    if (setup.startsWith(QLatin1String("form"))) {
        state.use(reply);
        // Comes after use(), because opening a form starts its values afresh and would wipe an
        // entry made earlier.
        state.variableValues = QMap<QString, QString>{{QStringLiteral("day"), QStringLiteral("Friday")}};
    }
    // The outcome is written as if an insertion had failed, with no delivery involved. In the
    // "failed" row no form is open, so it shows with the results; in "form-failed" it belongs to
    // the open form.
    if (setup == QLatin1String("form-failed") || setup == QLatin1String("failed")) {
        state.lastInsertionResult = InsertionResult{false, std::nullopt, QStringLiteral("Editor didn't take the pasted text. Copy instead."),
                                                    std::nullopt};
        state.insertionRecovery = InsertionRecovery{RenderedPrompt{reply, reply.text, {}}, reply, std::nullopt};
    }
    if (setup == QLatin1String("sharing")) {
        // The share takes 1000 ms and advance(1000) comes only after the pictures, so they catch
        // it still in progress.
        f.library->shareDelay = std::chrono::milliseconds(1000);
        state.shareGate().sharePrompt(f.library->promptList[1]);
    }
    MenuBarPickerView view(state);
    // A result id joins the kind and the item's own id with a colon, here "prompt:" and
    // "p-summary".
    if (setup.startsWith(QLatin1String("select:"))) view.state().selectedResultID = QStringLiteral("prompt:p-summary");
    view.show();
    // Handling events can start work and finished work can post new events, so the two alternate
    // for a few rounds before the picture is taken.
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        f.settle();
    }
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&view, name)) {
        QVERIFY2(!path.isEmpty(), qPrintable(name));
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
    // Lets the delayed share finish while the view and the state still exist.
    f.advance(1000);
}

// The size is not compared here, since the sheet is not the panel; it is enough that both pictures
// are written.
void tst_PickerSnapshots::sharedPieces() {
    AppStateFixture f;
    f.library->shareDelay = std::chrono::milliseconds(1000);
    AppState& state = f.make();
    f.signIn();
    QWidget sheet;
    // Makes the bare widget paint its palette's background, so that the light and dark pictures
    // differ behind the pieces too.
    sheet.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Has no parent yet; addLayout() below hands it and its widgets to the sheet, which then
    // deletes them.
    auto* row = new QHBoxLayout();
    row->addWidget(new CapsuleBadge(QStringLiteral("Mail"), Theme::Role::blue));
    row->addWidget(new CapsuleBadge(QStringLiteral("Skill"), Theme::Role::mint));
    row->addWidget(new ProminentButton(QStringLiteral("Continue")));
    row->addWidget(new ProminentButton(QStringLiteral("Copy"), true));
    const PromptItem prompt{QStringLiteral("p1"), QStringLiteral("Letter"), QStringLiteral("Dear"), QStringLiteral("c1"), 0, std::nullopt};
    // The two buttons have different keys and only this prompt is shared below, so the picture can
    // show a busy button beside an idle one. The click handlers are empty because nothing is
    // clicked.
    row->addWidget(shareButton(state.shareGate(), ShareGate::key(prompt), QStringLiteral("Share Prompt"), [] {}));
    row->addWidget(shareButton(state.shareGate(), QStringLiteral("skill:s1"), QStringLiteral("Share Skill"), [] {}));
    row->addWidget(new SymbolButton(QStringLiteral("gearshape"), QStringLiteral("Settings")));
    row->addStretch(1);
    column->addLayout(row);
    CardFrame::Style rowStyle;
    rowStyle.radius = 18;
    rowStyle.material = Theme::Material::regular;
    rowStyle.stroke = {Theme::Role::white, 0.12};
    auto* card = new CardFrame(rowStyle);
    // The card has no content, so a minimum height gives its fill and stroke an area to show.
    card->setMinimumHeight(56);
    column->addWidget(card);
    column->addWidget(new InsertionFeedbackView(state));
    state.shareGate().sharePrompt(prompt); // a share clears the last outcome when it starts: first
    f.settle();
    state.lastInsertionResult = InsertionResult{false, std::nullopt, QStringLiteral("Editor didn't take the pasted text. Copy instead."), std::nullopt};
    state.insertionRecovery = InsertionRecovery{RenderedPrompt{prompt, QStringLiteral("Dear"), {}}, prompt, std::nullopt};
    sheet.resize(520, 200);
    sheet.show();
    QApplication::processEvents();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&sheet, QStringLiteral("shared-pieces"))) QVERIFY(!path.isEmpty());
    // The share started above is still waiting on its 1000 ms; it ends here, before the widgets
    // and the state go.
    f.advance(1000);
}

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_PickerSnapshots)
#include "tst_PickerSnapshots.moc"
