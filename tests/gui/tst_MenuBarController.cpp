#include "UI/Picker/MenuBarController.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"
#include "support/AppStateFixture.h"

#include <QApplication>
#include <QCursor>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

namespace {
// The controller over the fixture's fake roles and a state in virtual time; its presentation
// actions are the ones the application sets.
struct Shell {
    AppStateFixture fixture;
    std::shared_ptr<FakeTrayIcon>& tray = fixture.system.trayIcon;
    std::shared_ptr<FakeOutsideClickMonitor>& clicks = fixture.system.outsideClicks;
    std::shared_ptr<FakeCompositorStatus>& compositor = fixture.system.compositor;
    std::shared_ptr<FakePanelWindowHooks>& hooks = fixture.system.panelHooks;
    std::unique_ptr<MenuBarController> controller;

    explicit Shell(bool compositing = true) {
        compositor->compositing = compositing;
        AppState& state = fixture.make();
        controller = std::make_unique<MenuBarController>(MenuBarController::Roles{tray, clicks, compositor, hooks});
        state.presentPaletteAction = [this] { controller->showPicker(); };
        state.dismissPaletteAction = [this] { controller->closePicker(); };
        controller->configure(state);
    }
    AppState& state() { return *fixture.state; }
    MenuBarPickerPanel& panel() { return *controller->panel(); }
    // The hot key: its handler runs in a task after the press.
    void pressHotkey() {
        fixture.hotkey->press();
        fixture.settle();
        QCoreApplication::processEvents();
    }
};

QRectF rect(qreal x, qreal y, qreal w, qreal h) { return QRectF(x, y, w, h); }
} // namespace

// The tray controller: placement under the icon, the hot-key and tray paths, toggling, outside
// presses, the glyph and the panel's two forms.
class tst_MenuBarController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
    void configureSetsUpTheTrayAndAHiddenPanel();
    void trayClickOpensWithoutTakingTheKeyboardAndASecondClickCloses();
    void hotkeyTakesTheKeyboardAndPlacesAgainWhileOpen();
    void outsidePress_data();
    void outsidePress();
    void focusLossAloneKeepsThePanel();
    void aCloseByTheWindowManagerRemovesTheMonitor();
    void closedByAnOutsidePressTheSamePressOnTheIconDoesNotReopen();
    void twentyFastHotkeysLeaveOnePanel();
    void noOutsideClickMonitorStillShows();
    void panelForm_data();
    void panelForm();
    void compositorChangeTakesEffectAtTheNextShowing();
    void trayGlyphFollowsSizeRatioAndPalette_data();
    void trayGlyphFollowsSizeRatioAndPalette();
};

void tst_MenuBarController::placement_data() {
    QTest::addColumn<QRectF>("icon");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QSizeF>("panel");
    QTest::addColumn<QPointF>("origin");
    const QSizeF panel(520, 640);
    // Centred under the icon, 8 below it.
    QTest::newRow("room everywhere") << rect(600, 0, 24, 24) << rect(0, 0, 1920, 1080) << panel << QPointF(352, 32);
    // The right edge stays 8 inside the available area.
    QTest::newRow("icon near the right edge") << rect(1250, 2, 24, 24) << rect(0, 0, 1280, 800) << panel << QPointF(752, 34);
    QTest::newRow("icon near the left edge") << rect(4, 2, 24, 24) << rect(0, 0, 1280, 800) << panel << QPointF(8, 34);
    // A panel at the top of the screen leaves the area's top (under the panel) alone.
    QTest::newRow("area below a top bar") << rect(1000, 4, 20, 20) << rect(0, 28, 1280, 772) << panel << QPointF(750, 36);
    // No room below: above the icon (a tray at the bottom of the screen).
    QTest::newRow("icon at the bottom") << rect(1000, 776, 24, 24) << rect(0, 0, 1280, 776) << panel << QPointF(752, 128);
    // Too short for 640 below the icon: above it, then pulled back under the top edge.
    QTest::newRow("screen too short") << rect(600, 0, 24, 24) << rect(0, 24, 1280, 600) << panel << QPointF(352, 32);
    // Larger than the area: the top and right limits win.
    QTest::newRow("panel larger than the area") << rect(300, 0, 24, 24) << rect(0, 0, 500, 400) << panel << QPointF(-28, 8);
    // The icon on the second screen: the second screen's area holds the panel.
    QTest::newRow("second screen") << rect(2500, 0, 24, 24) << rect(1280, 0, 1280, 1024) << panel << QPointF(2032, 32);
    QTest::newRow("second screen, left of it") << rect(1282, 0, 24, 24) << rect(1280, 0, 1280, 1024) << panel << QPointF(1288, 32);
    // With no tray, the icon is taken to be the area's top-right corner.
    QTest::newRow("no tray: top-right corner") << rect(1280, 0, 0, 0) << rect(0, 0, 1280, 800) << panel << QPointF(752, 8);
}

void tst_MenuBarController::placement() {
    QFETCH(QRectF, icon);
    QFETCH(QRectF, area);
    QFETCH(QSizeF, panel);
    QFETCH(QPointF, origin);
    QCOMPARE(MenuBarController::panelOrigin(icon, area, panel), origin);
}

void tst_MenuBarController::configureSetsUpTheTrayAndAHiddenPanel() {
    Shell shell;
    QVERIFY(shell.tray->shown);
    QCOMPARE(shell.tray->toolTip, QStringLiteral("Kestavine"));
    QVERIFY(!shell.tray->icon.isNull());
    MenuBarPickerPanel& panel = shell.panel();
    QVERIFY(!panel.isVisible());
    QCOMPARE(panel.size(), QSize(520, 640));
    const Qt::WindowFlags flags = panel.windowFlags();
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(panel.contentView());
    QCOMPARE(panel.contentView()->parentWidget(), &panel);
    QVERIFY(!shell.controller->hasOutsideClickMonitor());
    QCOMPARE(shell.fixture.presented, 0);
}

void tst_MenuBarController::trayClickOpensWithoutTakingTheKeyboardAndASecondClickCloses() {
    Shell shell;
    AppState& state = shell.state();
    shell.fixture.workspace->frontmost = shell.fixture.editor;
    shell.tray->anchorValue = {rect(1250, 2, 24, 24), rect(0, 0, 1280, 800)};

    for (int round = 0; round < 2; ++round) {
        shell.tray->click();
        QVERIFY(shell.panel().isVisible());
        QCOMPARE(state.pickerAutoFocusSearch(), false);
        QVERIFY(state.palettePresented());
        // The click remembered the application the user is in.
        QCOMPARE(state.lastExternalApplication(), std::shared_ptr<RunningApplication>(shell.fixture.editor));
        QCOMPARE(shell.panel().pos(), QPoint(752, 34));
        QVERIFY(shell.panel().testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(shell.hooks->activations, 0);
        QCOMPARE(shell.hooks->preparations, round + 1);
        QVERIFY(shell.clicks->isInstalled());

        shell.tray->click();
        QVERIFY(!shell.panel().isVisible());
        QVERIFY(!shell.clicks->isInstalled());
        QVERIFY(!shell.controller->hasOutsideClickMonitor());
        QCOMPARE(state.palettePresented(), false);
    }
}

void tst_MenuBarController::hotkeyTakesTheKeyboardAndPlacesAgainWhileOpen() {
    Shell shell;
    AppState& state = shell.state();
    state.query = QStringLiteral("left over");
    shell.pressHotkey();
    QVERIFY(shell.panel().isVisible());
    QVERIFY(state.pickerAutoFocusSearch());
    QCOMPARE(state.query(), QString());
    QVERIFY(!shell.panel().testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(shell.hooks->activations, 1);
    QCOMPARE(shell.panel().pos(), QPoint(752, 32));

    // The icon moved (another screen): the hot key while open places it again and activates it,
    // with the one monitor it has.
    shell.tray->anchorValue = {rect(1500, 0, 24, 24), rect(1280, 0, 1280, 1024)};
    shell.pressHotkey();
    QVERIFY(shell.panel().isVisible());
    QCOMPARE(shell.panel().pos(), QPoint(1288, 32));
    QCOMPARE(shell.hooks->activations, 2);
    QCOMPARE(shell.clicks->installs, 1);

    // A tray click while the hot key's panel is up closes it.
    shell.tray->click();
    QVERIFY(!shell.panel().isVisible());
    QVERIFY(!state.palettePresented());
}

void tst_MenuBarController::outsidePress_data() {
    QTest::addColumn<QPoint>("pointerInPanel");
    QTest::addColumn<bool>("closes");
    QTest::newRow("far outside") << QPoint(-300, 200) << true;
    QTest::newRow("just right of the frame") << QPoint(521, 10) << true;
    QTest::newRow("below the frame") << QPoint(10, 641) << true;
    // Through a transparent corner: inside the frame, so the panel stays.
    QTest::newRow("in a rounded corner") << QPoint(2, 2) << false;
    QTest::newRow("in the middle") << QPoint(260, 320) << false;
}

void tst_MenuBarController::outsidePress() {
    QFETCH(QPoint, pointerInPanel);
    QFETCH(bool, closes);
    Shell shell;
    shell.tray->anchorValue = {rect(600, 0, 24, 24), rect(0, 0, 1280, 800)};
    shell.tray->click();
    QVERIFY(shell.panel().isVisible());
    QCursor::setPos(shell.panel().frameGeometry().topLeft() + pointerInPanel);
    if (QCursor::pos() != shell.panel().frameGeometry().topLeft() + pointerInPanel) QSKIP("this platform does not move the pointer");

    shell.clicks->press();
    // Looked at on a later turn of the loop, never during the press.
    QVERIFY(shell.panel().isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(shell.panel().isVisible(), !closes);
    QCOMPARE(shell.clicks->isInstalled(), !closes);
    QCOMPARE(shell.state().palettePresented(), !closes);
}

void tst_MenuBarController::focusLossAloneKeepsThePanel() {
    Shell shell;
    shell.pressHotkey();
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QCoreApplication::processEvents();
    QVERIFY(shell.panel().isVisible());
    QVERIFY(shell.clicks->isInstalled());
}

void tst_MenuBarController::aCloseByTheWindowManagerRemovesTheMonitor() {
    Shell shell;
    shell.tray->click();
    QVERIFY(shell.clicks->isInstalled());
    shell.panel().close();
    QVERIFY(!shell.panel().isVisible());
    QVERIFY(!shell.clicks->isInstalled());
    // The next click opens it again, with a new monitor.
    shell.tray->click();
    QVERIFY(shell.panel().isVisible());
    QCOMPARE(shell.clicks->installs, 2);
}

void tst_MenuBarController::closedByAnOutsidePressTheSamePressOnTheIconDoesNotReopen() {
    Shell shell;
    shell.tray->anchorValue = {rect(600, 0, 24, 24), rect(0, 0, 1280, 800)};
    shell.tray->click();
    QCursor::setPos(shell.panel().frameGeometry().topLeft() - QPoint(100, 0));
    if (shell.panel().frameGeometry().contains(QCursor::pos())) QSKIP("this platform does not move the pointer");
    // A tray whose icon is not our window sees one press twice: outside the panel, and as the
    // icon's click that follows.
    shell.clicks->press();
    QCoreApplication::processEvents();
    QVERIFY(!shell.panel().isVisible());
    shell.tray->click();
    QVERIFY(!shell.panel().isVisible());
    QTest::qWait(450);
    shell.tray->click();
    QVERIFY(shell.panel().isVisible());
}

void tst_MenuBarController::twentyFastHotkeysLeaveOnePanel() {
    Shell shell;
    for (int i = 0; i < 20; ++i) shell.fixture.hotkey->press();
    shell.fixture.settle();
    QCoreApplication::processEvents();
    QVERIFY(shell.panel().isVisible());
    QCOMPARE(shell.clicks->installs, 1);
    QVERIFY(shell.state().palettePresented());
    QCOMPARE(shell.hooks->activations, 20);
    int panels = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) panels += qobject_cast<MenuBarPickerPanel*>(w) && w->isVisible();
    QCOMPARE(panels, 1);
    shell.tray->click();
    QVERIFY(!shell.panel().isVisible());
    QVERIFY(!shell.clicks->isInstalled());
}

void tst_MenuBarController::noOutsideClickMonitorStillShows() {
    Shell shell;
    shell.clicks->available = false;
    shell.tray->click();
    QVERIFY(shell.panel().isVisible());
    QVERIFY(!shell.controller->hasOutsideClickMonitor());
    shell.tray->click();
    QVERIFY(!shell.panel().isVisible());
}

void tst_MenuBarController::panelForm_data() {
    QTest::addColumn<bool>("compositing");
    QTest::addColumn<bool>("dark");
    QTest::newRow("with a compositor, light") << true << false;
    QTest::newRow("with a compositor, dark") << true << true;
    QTest::newRow("without one, light") << false << false;
    QTest::newRow("without one, dark") << false << true;
}

void tst_MenuBarController::panelForm() {
    QFETCH(bool, compositing);
    QFETCH(bool, dark);
    const QPalette saved = QGuiApplication::palette();
    auto restore = qScopeGuard([&] { QGuiApplication::setPalette(saved); });
    if (dark) {
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(40, 42, 46));
        palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
        palette.setColor(QPalette::Base, QColor(28, 30, 33));
        QGuiApplication::setPalette(palette);
    }
    Shell shell(compositing);
    MenuBarPickerPanel& panel = shell.panel();
    QCOMPARE(panel.isCompositing(), compositing);
    QCOMPARE(panel.testAttribute(Qt::WA_TranslucentBackground), compositing);
    const QRegion mask = panel.mask();
    if (compositing) {
        QVERIFY(mask.isEmpty());
    } else {
        QVERIFY(mask.contains(QPoint(260, 320)));
        QVERIFY(mask.contains(QPoint(260, 1)));
        QVERIFY(!mask.contains(QPoint(1, 1)));
        QVERIFY(!mask.contains(QPoint(518, 638)));
    }
    // The corner is clear with a compositor and outside the mask without; the middle is filled,
    // see-through only with a compositor.
    const QImage image = panel.grab().toImage();
    QCOMPARE(image.size(), QSize(520, 640));
    image.save(QStringLiteral(KESTAVINE_BINARY_DIR "/tests/gui/picker-panel-%1-%2.png")
                   .arg(compositing ? QStringLiteral("translucent") : QStringLiteral("opaque"),
                        dark ? QStringLiteral("dark") : QStringLiteral("light")));
    if (compositing) QCOMPARE(image.pixelColor(1, 1).alpha(), 0);
    const int middle = image.pixelColor(260, 320).alpha();
    QVERIFY(middle > 0);
    QCOMPARE(middle < 255, compositing);
}

void tst_MenuBarController::compositorChangeTakesEffectAtTheNextShowing() {
    Shell shell(true);
    shell.tray->click();
    shell.compositor->compositing = false;
    // Not while it is up.
    shell.pressHotkey();
    QVERIFY(shell.panel().isCompositing());
    shell.tray->click();
    QVERIFY(!shell.panel().isVisible());
    shell.tray->click();
    QVERIFY(shell.panel().isVisible());
    QVERIFY(!shell.panel().isCompositing());
    QVERIFY(!shell.panel().testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(!shell.panel().mask().isEmpty());
    QCOMPARE(shell.panel().size(), QSize(520, 640));
}

void tst_MenuBarController::trayGlyphFollowsSizeRatioAndPalette_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QColor>("text");
    QTest::newRow("light, 22 at 1x") << 22 << 1.0 << QColor(Qt::black);
    QTest::newRow("dark, 22 at 2x") << 22 << 2.0 << QColor(230, 230, 230);
    QTest::newRow("light, 16 at 1.5x") << 16 << 1.5 << QColor(20, 20, 60);
}

void tst_MenuBarController::trayGlyphFollowsSizeRatioAndPalette() {
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    QFETCH(QColor, text);
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::WindowText, text);
    QGuiApplication::setPalette(palette);
    Shell shell;
    const int setsBefore = shell.tray->iconSets;

    const QPixmap pixmap = shell.tray->icon.pixmap(QSize(size, size), ratio);
    QCOMPARE(pixmap.size(), QSize(qRound(size * ratio), qRound(size * ratio)));
    QCOMPARE(pixmap.devicePixelRatio(), ratio);
    // The glyph is drawn in the text colour, on a clear ground.
    const QImage image = pixmap.toImage();
    bool inked = false;
    for (int y = 0; y < image.height() && !inked; ++y)
        for (int x = 0; x < image.width() && !inked; ++x) {
            const QColor c = image.pixelColor(x, y);
            inked = c.alpha() == 255 && c.rgb() == text.rgb();
        }
    QVERIFY(inked);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

    // A palette change gives the tray the glyph again.
    QGuiApplication::setPalette(saved);
    QCoreApplication::processEvents();
    QVERIFY(shell.tray->iconSets > setsBefore);
}

QTEST_MAIN(tst_MenuBarController)
#include "tst_MenuBarController.moc"
