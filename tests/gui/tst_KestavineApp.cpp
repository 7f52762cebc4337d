#include "KestavineApp.h"
#include "State/AppState.h"
#include "System/linux/InstanceHandoff.h"
#include "UI/Picker/MenuBarController.h"
#include "UI/Picker/MenuBarPickerPanel.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>

// The application object over the process's own state: what start-up leaves behind, and a later
// start handing over as an activation.
class tst_KestavineApp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUpLeavesOnlyTheTrayAndALaterStartIsAnActivation();
};

void tst_KestavineApp::startUpLeavesOnlyTheTrayAndALaterStartIsAnActivation() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    InstanceHandoff instance(path);
    QCOMPARE(instance.claim(), InstanceHandoff::Claim::first);
    KestavineApp application(&instance);
    AppState& state = AppState::shared();

    // The presentation actions reach the controller, whose panel is built and hidden.
    QVERIFY(state.presentPaletteAction);
    QVERIFY(state.dismissPaletteAction);
    MenuBarPickerPanel* panel = MenuBarController::shared().panel();
    QVERIFY(panel);
    QVERIFY(!panel->isVisible());
    // The settings scene is built, never shown; no window of ours is up.
    QVERIFY(!application.settingsScene().isVisible());
    QCOMPARE(application.settingsScene().minimumSize(), QSize(720, 540));
    for (QWidget* window : QApplication::topLevelWidgets()) QVERIFY2(!window->isVisible(), qPrintable(window->windowTitle()));
    QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

    // A later start: the permission flags are read again in a task, as at an activation (nothing
    // else of the start-up reads them again: no window of ours became active).
    int flagDeliveries = 0;
    Subscription counting = state.permissions().accessibilityGranted.subscribe([&](bool) { ++flagDeliveries; });
    QCoreApplication::processEvents();
    flagDeliveries = 0;
    auto later = std::async(std::launch::async, [path] { return InstanceHandoff(path).claim(); });
    while (later.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(5);
    QCOMPARE(later.get(), InstanceHandoff::Claim::handedOver);
    QTRY_VERIFY(flagDeliveries >= 1);
    QVERIFY(!panel->isVisible());

    // The actions show and close the panel.
    state.pickerAutoFocusSearch = false;
    state.handlePaletteInvocation(true);
    QVERIFY(panel->isVisible());
    QVERIFY(state.palettePresented());
    state.dismissPalette();
    QVERIFY(!panel->isVisible());
}

QTEST_MAIN(tst_KestavineApp)
#include "tst_KestavineApp.moc"
