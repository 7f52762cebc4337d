/*
 * Drives the palette window with synthetic mouse and key events and reads the outcome back from
 * the widgets, the state and the target process. One AppState, built once from the system services
 * with only the library replaced, serves both tests, while each makes its own
 * FloatingPanelController on top of it. In the delivery test the order matters: the target is
 * captured first, then the window is shown, because from then on the palette itself holds the
 * focus.
 */
#include "State/AppState.h"
#include "System/linux/LinuxSystem.h"
#include "UI/Palette/FloatingPanelController.h"
#include "UI/Palette/PromptPalettePanel.h"
#include "UI/Palette/PromptPaletteView.h"
#include "UI/Palette/PromptRowView.h"
#include "UI/Common/SymbolButton.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Palette/KeyedRowList.h"
#include "UI/Palette/SelectableTextView.h"
#include "UI/Palette/VariableFillView.h"
#include "support/FakeLibrary.h"
#include "support/TargetProcess.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

// The palette in its own window on the harness's desktop, over the process's real services and a
// library of test prompts: the window shows where and how it should, a variable prompt is filled
// in its form and delivered into a field of a real Qt application through the hub.
class tst_PaletteWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void windowShowsCentredAboveTheOthers();
    void fillsAVariablePromptAndDeliversIt();

private:
    std::shared_ptr<FakeLibrary> m_library;
    // Declared after the library, so it is destroyed before it.
    std::unique_ptr<AppState> m_state;
};

void tst_PaletteWindow::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs an X11 display (run through the harness)");
    AppState::Services services = AppState::makeSystemServices();
    // Takes the sleeper from the same services, so this has to come before they are moved into the
    // state below.
    m_library = std::make_shared<FakeLibrary>(services.sleeper);
    m_library->categoryList = {PromptCategory{QStringLiteral("c1"), QStringLiteral("Mail"), QStringLiteral("#3b82f6"), 0, std::nullopt}};
    // The first prompt has no placeholders; the second has two, which is what makes the form open.
    m_library->promptList = {
        PromptItem{QStringLiteral("plain"), QStringLiteral("Thanks"), QStringLiteral("Thank you."), QStringLiteral("c1"), 1, std::nullopt},
        PromptItem{QStringLiteral("vars"), QStringLiteral("Greeting"), QStringLiteral("Hello {{name}}, about {{topic}}: see you."),
                   QStringLiteral("c1"), 2, std::nullopt}};
    services.libraryStore = m_library;
    m_state = std::make_unique<AppState>(std::move(services));
}

void tst_PaletteWindow::windowShowsCentredAboveTheOthers() {
    FloatingPanelController controller(*m_state, LinuxSystem::shared().panelHooks);
    PromptPalettePanel* panel = controller.window();
    QVERIFY(!panel->isVisible());
    QCOMPARE(panel->size(), QSize(PromptPaletteView::width, PromptPaletteView::height));
    // Equal limits mean the user can't resize the window.
    QCOMPARE(panel->minimumSize(), panel->maximumSize());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // QRect::center rounds down, so a centred window may be one pixel off: 700 wide in an area of
    // 1281 it spans 290 to 989 with centre 639, while the area's centre is 640.
    QVERIFY(qAbs(panel->geometry().center().x() - area.center().x()) <= 1);
    QVERIFY(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel->windowFlags().testFlag(Qt::FramelessWindowHint));

    controller.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    // An exposed window is not yet an active one; the window manager grants that later, and the
    // search field can only have the focus after it.
    QTRY_VERIFY_WITH_TIMEOUT(panel->isActiveWindow(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(controller.contentView()->searchField()->hasFocus(), 3000);
    // Its close button closes it; so does the palette's Close (Escape).
    QTest::mouseClick(panel->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!panel->isVisible());
    controller.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QTest::mouseClick(controller.contentView()->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!panel->isVisible());
}

void tst_PaletteWindow::fillsAVariablePromptAndDeliversIt() {
    AppState& state = *m_state;
    TargetProcess app(TargetProcess::Kind::qt, QStringLiteral("Palette Window Target"));
    QVERIFY(app.isReady());
    app.set(QStringLiteral("line"), QStringLiteral("Note: "));
    app.focus(QStringLiteral("line"));
    // The target is captured while the user is in the other application.
    QDeadlineTimer deadline(8000);
    // The focus event may arrive late, so the invocation is repeated every 50 ms until the
    // captured target belongs to the other process. If the eight seconds run out, the two checks
    // below fail; the first also keeps the second from dereferencing null.
    while (!deadline.hasExpired()) {
        state.handlePaletteInvocation(true);
        if (state.focusedTarget() && state.focusedTarget()->pid == app.pid()) break;
        QTest::qWait(50);
    }
    QVERIFY(state.focusedTarget());
    QCOMPARE(state.focusedTarget()->pid, app.pid());

    FloatingPanelController controller(state, LinuxSystem::shared().panelHooks);
    PromptPaletteView* view = controller.contentView();
    controller.showWindow();
    QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
    QTRY_VERIFY_WITH_TIMEOUT(view->searchField()->hasFocus(), 5000);
    // Searched, chosen with the keyboard, inserted with Return: the form opens.
    QTest::keyClicks(view->searchField(), QStringLiteral("greet"));
    // The outline lists a section as # and its title, then the ids of its rows. "greet" matches
    // the title Greeting and nothing in the other prompt, so one row is left.
    QTRY_COMPARE(view->listOutline(), (QStringList{"#Matches", "vars"}));
    view->promptList()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(view->promptList()->hasFocus());
    QTest::keyClick(view->promptList(), Qt::Key_Down);
    // Return acts on the selection, so the test waits until Down has reached the state.
    QTRY_COMPARE(state.selectedPromptID(), std::optional<QString>(QStringLiteral("vars")));
    QTest::keyClick(view->promptList(), Qt::Key_Return);
    QTRY_VERIFY(view->fillView() && view->fillView()->isVisible());
    VariableFillView* fill = view->fillView();
    QCOMPARE(fill->fieldNames(), (QStringList{"name", "topic"}));
    fill->field(QStringLiteral("name"))->setFocus();
    QTest::keyClicks(fill->field(QStringLiteral("name")), QStringLiteral("Ada"));
    fill->field(QStringLiteral("topic"))->setFocus();
    // This value looks like a placeholder itself. It must come out literally: the text is filled
    // in once, and a second pass over the result would take {{braces}} for another variable.
    QTest::keyClicks(fill->field(QStringLiteral("topic")), QStringLiteral("{{braces}} & co"));
    QTRY_COMPARE(fill->preview()->shownText(), QStringLiteral("Hello Ada, about {{braces}} & co: see you."));
    QTest::keyClick(fill->field(QStringLiteral("topic")), Qt::Key_Return);

    // The delivery finishes after the key event has returned, so its result is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(state.lastInsertionResult().has_value(), 8000);
    const InsertionResult result = *state.lastInsertionResult();
    QVERIFY2(result.succeeded, qPrintable(result.message));
    // The field's own "Note: " stays in front, so the prompt was added to the text and did not
    // replace it.
    QCOMPARE(app.get(QStringLiteral("line")).first, QStringLiteral("Note: Hello Ada, about {{braces}} & co: see you."));
    QCOMPARE(state.activeVariablePrompt(), std::nullopt);
    QCOMPARE(state.recents().recentIDs().value(0), QStringLiteral("vars"));
}

QTEST_MAIN(tst_PaletteWindow)
#include "tst_PaletteWindow.moc"
