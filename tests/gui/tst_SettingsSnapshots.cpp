/*
 * Puts the application state into chosen conditions, shows one of the settings surfaces and has
 * WidgetSnapshot save it in both palettes. The checks are few: a path came back for each picture,
 * and the panel and the window have their exact size. The tests make their own AppStateFixture and
 * call make() before building a view, because the view works on the state that call returns.
 * everyCard runs once per row, and its signedIn flag also picks the permission, the configuration
 * and the messages.
 */
#include "support/AppStateFixture.h"
#include "support/WidgetSnapshot.h"

#include "UI/Picker/MenuBarPickerView.h"
#include "UI/Picker/PickerViewState.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/SettingsViewState.h"
#include "UI/Settings/SettingsWindowController.h"
#include "UI/Settings/ShortcutRecorderView.h"

#include <QApplication>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

// Renders the settings in both palettes into <build>/snapshots, for a person to look at: in the
// picker panel (520 wide), in its own window (720 by 540), and every card at full length with
// the messages the cards can show.
class tst_SettingsSnapshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void inThePanel();
    void inItsWindow();
    void everyCard_data();
    void everyCard();
};

namespace {
// Needs the state that f.make() returned. It adds a signed-in account and a focused editor with a
// name and a role, so the diagnostics have real values to show.
void fillState(AppStateFixture& f, AppState& state) {
    f.signIn();
    state.focusedTarget = std::make_shared<FocusedTarget>(4242, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                                          f.editor, nullptr, QStringLiteral("AXTextArea"), std::nullopt,
                                                          f.time->now());
}
} // namespace

void tst_SettingsSnapshots::inThePanel() {
    AppStateFixture f;
    AppState& state = f.make();
    fillState(f, state);
    MenuBarPickerView view(state);
    view.state().route = PickerPanelRoute::settings;
    view.show();
    QApplication::processEvents();
    // Built hidden, before polish: at its first showing every card still gets the room it needs.
    QWidget* content = view.settingsView()->scrollArea()->widget();
    // Polled, because the layout may settle only after further events. Content lower than its
    // layout's height for the present width would mean squeezed cards.
    QTRY_VERIFY(content->height() >= content->layout()->totalHeightForWidth(content->width()));
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&view, QStringLiteral("settings-panel"))) {
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImage(path).size(), QSize(520, 640));
    }
}

void tst_SettingsSnapshots::inItsWindow() {
    AppStateFixture f;
    f.trust->trusted = false;
    AppState& state = f.make(false);
    auto window = SettingsWindowController::makeSettingsWindow(state);
    window->show();
    QApplication::processEvents();
    for (const QString& path : WidgetSnapshot::saveLightAndDark(window.get(), QStringLiteral("settings-window"))) {
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImage(path).size(), QSize(720, 540));
    }
}

void tst_SettingsSnapshots::everyCard_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("signedIn");
    // The width becomes part of the picture names, so two rows with the same width would overwrite
    // each other's files.
    QTest::newRow("panel width, signed in") << 520 << true;
    QTest::newRow("window width, signed out with messages") << 720 << false;
}

void tst_SettingsSnapshots::everyCard() {
    QFETCH(int, width);
    QFETCH(bool, signedIn);
    AppStateFixture f;
    f.eventPosting->granted = signedIn;
    AppState& state = f.make(signedIn);
    if (signedIn) {
        fillState(f, state);
        state.lastInsertionResult = InsertionResult{true, InsertionMethod::copiedOnly, QStringLiteral("Prompt copied to clipboard."), std::nullopt};
    } else {
        f.account->errorMessage = QStringLiteral("Google sign-in was cancelled.");
        state.lastInsertionResult = InsertionResult{false, std::nullopt, AppState::shortcutInUseMessage({40, KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag}), InsertionFailureReason::unknown};
    }
    SettingsView view(state);
    view.state().diagnosticsExpanded = true;
    if (!signedIn) {
        view.state().shortcutRefusal = state.lastInsertionResult()->message;
        view.state().launchAtLoginRefusal = QStringLiteral("Couldn't create the folder /home/user/.config/autostart.");
    }
    view.resize(width, 600);
    view.show();
    QApplication::processEvents();
    // A recording waits in the wide one.
    if (!signedIn) view.shortcutRecorder()->recordButton()->click();
    // The recording starts before the height is measured below, so what the recorder shows while
    // it waits counts towards that height.
    QApplication::processEvents();
    QWidget* content = view.scrollArea()->widget();
    // The 600 used above is only a starting height. The height the layout asks for at 520 or 720
    // wide becomes the height of the view, so the cards need no scrolling in the picture.
    const int height = content->layout()->totalHeightForWidth(width);
    view.resize(width, height);
    QApplication::processEvents();
    const QString name = QStringLiteral("settings-cards-%1").arg(width);
    for (const QString& path : WidgetSnapshot::saveLightAndDark(&view, name)) QVERIFY(!path.isEmpty());
}

QTEST_MAIN(tst_SettingsSnapshots)
#include "tst_SettingsSnapshots.moc"
