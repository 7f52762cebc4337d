/*
 * Wires the process together: the constructor points the state's show and dismiss actions at the
 * one tray controller, hands that controller the state, builds the settings window and then starts
 * the delegate. The actions are in place before the controller is configured, and the launch
 * callback runs before activations are listened for.
 */
#include "KestavineApp.h"

#include "State/AppState.h"
#include "System/linux/InstanceHandoff.h"
#include "System/linux/LinuxSystem.h"
#include "UI/Picker/MenuBarController.h"
#include "UI/Settings/SettingsView.h"

#include <QVBoxLayout>

// The controller's one instance is made here, over the composition root's roles, so the
// controller itself names only the roles.
MenuBarController& MenuBarController::shared() {
    // Built on the first call and never deleted, so no destructor runs for it during static
    // teardown at exit.
    static MenuBarController* const instance = new MenuBarController(MenuBarController::Roles{
        LinuxSystem::shared().trayIcon, LinuxSystem::shared().outsideClicks, LinuxSystem::shared().compositor,
        LinuxSystem::shared().panelHooks});
    return *instance;
}

KestavineApp::KestavineApp(InstanceHandoff* instance, QObject* parent)
    : QObject(parent), m_delegate([]() -> AppState& { return AppState::shared(); }), m_appState(AppState::shared()) {
    // The actions look the controller up each time and hold nothing of the state.
    m_appState.presentPaletteAction = [] { MenuBarController::shared().showPicker(); };
    m_appState.dismissPaletteAction = [] { MenuBarController::shared().closePicker(); };
    MenuBarController::shared().configure(m_appState);

    m_settingsScene = makeSettingsScene(m_appState);

    m_delegate.applicationDidFinishLaunching();
    m_delegate.install();
    // Without a handoff object, only the application's own state changes reach the delegate.
    if (instance) connect(instance, &InstanceHandoff::activationRequested, &m_delegate, &AppDelegate::applicationDidBecomeActive);
}

KestavineApp::~KestavineApp() = default;

std::unique_ptr<QWidget> KestavineApp::makeSettingsScene(AppState& appState) {
    auto scene = std::make_unique<QWidget>();
    scene->setWindowTitle(QStringLiteral("Kestavine Settings"));
    scene->setMinimumSize(settingsMinimumWidth, settingsMinimumHeight);
    auto* layout = new QVBoxLayout(scene.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The scene owns the view as its Qt parent, so destroying the returned pointer destroys the
    // view and layout too.
    layout->addWidget(new SettingsView(appState, scene.get()));
    return scene;
}
