/*
 * Assembles an AppState and a MenuBarController from the system services, with only the library,
 * the account and the cloud configuration replaced. The fakes are filled first, then the services
 * are changed, then the state is built from them and the controller is tied to it. State and
 * controller refer to each other, which sets the order of the teardown.
 */
#include "support/DesktopPicker.h"

#include "System/linux/LinuxSystem.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"

DesktopPicker::DesktopPicker(QList<PromptCategory> categories, QList<PromptItem> prompts, QList<SkillItem> skills)
    : m_library(std::make_shared<FakeLibrary>(Sleeper::system())), m_account(std::make_shared<FakeAccount>(Sleeper::system())) {
    // Library and user are in place before AppState is built, so it meets a synced library and a
    // signed-in account from the start.
    m_library->categoryList = std::move(categories);
    m_library->promptList = std::move(prompts);
    m_library->skillList = std::move(skills);
    m_library->syncState = SyncState::synced(QDateTime::currentDateTime());
    m_account->user = KestavineUserSession{QStringLiteral("uid-1"), QStringLiteral("ada@example.com"), QStringLiteral("Ada Lovelace"),
                                           std::nullopt};
    AppState::Services services = AppState::makeSystemServices();
    services.libraryStore = m_library;
    services.authService = m_account;
    // Real-looking cloud values, so the picker shows its results rather than the configuration message.
    services.configuration.firebase.apiKey = QStringLiteral("api-key");
    services.configuration.firebase.googleAppID = QStringLiteral("1:2:ios:3");
    services.configuration.firebase.clientID = QStringLiteral("client.apps.googleusercontent.com");
    services.configuration.firebase.reversedClientID = QStringLiteral("com.googleusercontent.apps.client");
    // The bootstrap is handed the configuration here, so the fields above must be filled before
    // it.
    services.firebaseBootstrap = std::make_shared<FirebaseBootstrap>(services.configuration);
    m_state = std::make_unique<AppState>(std::move(services));
    LinuxSystem& system = LinuxSystem::shared();
    m_controller = std::make_unique<MenuBarController>(
        MenuBarController::Roles{system.trayIcon, system.outsideClicks, system.compositor, system.panelHooks});
    // The two actions hold a plain pointer that does not keep the controller alive; the destructor
    // clears them for that reason.
    MenuBarController* controller = m_controller.get();
    m_state->presentPaletteAction = [controller] { controller->showPicker(); };
    m_state->dismissPaletteAction = [controller] { controller->closePicker(); };
    m_controller->configure(*m_state);
}

// Closing comes first, while state and controller both exist. Members are destroyed in reverse
// order, so the controller goes before the state, which would otherwise keep actions with a
// dangling pointer.
DesktopPicker::~DesktopPicker() {
    m_controller->closePicker();
    m_state->presentPaletteAction = nullptr;
    m_state->dismissPaletteAction = nullptr;
}

// The controller's panel pointer is followed without a test, so call panel() and view() only while
// the controller has a panel.
MenuBarPickerPanel& DesktopPicker::panel() { return *m_controller->panel(); }
MenuBarPickerView& DesktopPicker::view() { return *panel().contentView(); }

bool DesktopPicker::showsResults() const {
    return !m_state->configurationIssue() && m_state->permissions().accessibilityGranted() &&
           m_state->permissions().postEventGranted();
}

// The content depends on the index alone, so runs are comparable. Prompt 100 becomes "p100",
// "Prompt 100 about topic 3" in category "c20", with 9 as its fifth field (100 % 97, % 40 and %
// 13).
QList<PromptItem> DesktopPicker::generatedPrompts(int count) {
    QList<PromptItem> prompts;
    prompts.reserve(count);
    for (int i = 0; i < count; ++i)
        prompts.append(PromptItem{QStringLiteral("p%1").arg(i), QStringLiteral("Prompt %1 about topic %2").arg(i).arg(i % 97),
                                  QStringLiteral("Write about {{subject}} in the style of number %1.").arg(i),
                                  QStringLiteral("c%1").arg(i % 40), i % 13, std::nullopt});
    return prompts;
}

// The ids c0 to c39 match the i % 40 in generatedPrompts(); change both together, or prompts will
// name categories that do not exist.
QList<PromptCategory> DesktopPicker::generatedCategories() {
    QList<PromptCategory> categories;
    for (int c = 0; c < 40; ++c)
        categories.append(PromptCategory{QStringLiteral("c%1").arg(c), QStringLiteral("Category %1").arg(c), std::nullopt, c, std::nullopt});
    return categories;
}
