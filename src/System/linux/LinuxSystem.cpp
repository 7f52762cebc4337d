#include "System/linux/LinuxSystem.h"

#include "Services/Local/HotkeyService.h"
#include "System/WebAuthenticationSessionFactory.h"
#include "System/linux/AtspiAccessibility.h"
#include "System/linux/AtspiAccessibilityTrust.h"
#include "System/linux/BrowserAuthenticationSession.h"
#include "System/linux/BrowserAuthenticationSessionFactory.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"
#include "System/linux/DesktopBrowserOpener.h"
#include "System/linux/EwmhWorkspace.h"
#include "System/linux/InstanceHandoff.h"
#include "System/linux/KeychainSecureStore.h"
#include "System/linux/QtTrayIcon.h"
#include "System/linux/X11CompositorStatus.h"
#include "System/linux/X11FocusEventMonitor.h"
#include "System/linux/X11HotkeyGrabber.h"
#include "System/linux/X11OutsideClickMonitor.h"
#include "System/linux/X11PanelWindowHooks.h"
#include "System/linux/X11Pasteboard.h"
#include "System/linux/XTestEventPostingAccess.h"
#include "System/linux/XTestKeyStrokes.h"
#include "System/linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {
std::optional<QString> applicationName() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

// Listens for the whole run, so a callback that comes while no sign-in waits is told so. None
// without a private runtime folder: each sign-in then says why it cannot wait.
std::shared_ptr<CallbackListener> signInCallbacks() {
    const auto path = CallbackHandoff::socketPath();
    if (!path) return nullptr;
    auto listener = std::make_shared<CallbackListener>(*path);
    listener->listen(); // another instance may hold it; a sign-in tries again
    return listener;
}

std::shared_ptr<WebAuthenticationSessionFactory> browserSignIn(std::shared_ptr<BrowserOpener> browser) {
    auto options = BrowserAuthenticationSession::Options::system();
    options.openURL = [browser = std::move(browser)](const QUrl& url) { return browser->open(url); };
    options.listener = signInCallbacks();
    return std::make_shared<BrowserAuthenticationSessionFactory>(std::move(options));
}

// The first start's listener, kept for the life of the process.
std::unique_ptr<InstanceHandoff>& instanceListener() {
    static std::unique_ptr<InstanceHandoff> listener;
    return listener;
}
} // namespace

LinuxSystem& LinuxSystem::shared() {
    static LinuxSystem* const instance = new LinuxSystem();
    return *instance;
}

std::optional<int> LinuxSystem::handOffSignInCallback(int argc, char** argv) {
    return CallbackHandoff::handOffIfRequested(argc, argv);
}

std::optional<int> LinuxSystem::claimSingleInstance() {
    auto handoff = std::make_unique<InstanceHandoff>(InstanceHandoff::defaultSocketPath());
    switch (handoff->claim()) {
    case InstanceHandoff::Claim::handedOver: return 0;
    case InstanceHandoff::Claim::unanswered:
        QTextStream(stderr) << "Kestavine is already running but does not answer." << Qt::endl;
        return 1;
    case InstanceHandoff::Claim::first: break;
    }
    instanceListener() = std::move(handoff);
    return std::nullopt;
}

InstanceHandoff* LinuxSystem::singleInstance() { return instanceListener().get(); }

LinuxSystem::LinuxSystem()
    : ownProcessID(QCoreApplication::applicationPid()), ownBundleIdentifier(applicationName()),
      accessibilityTrust(std::make_shared<AtspiAccessibilityTrust>()),
      eventPosting(std::make_shared<XTestEventPostingAccess>()), accessibility(std::make_shared<AtspiAccessibility>()),
      workspace(std::make_shared<EwmhWorkspace>()), pasteboard(std::make_shared<X11Pasteboard>()),
      keyStrokes(std::make_shared<XTestKeyStrokes>()), focusEvents(std::make_shared<X11FocusEventMonitor>(ownProcessID)),
      hotkeyGrabber(std::make_shared<X11HotkeyGrabber>()), loginItem(std::make_shared<XdgAutostartLoginItem>()),
      secureStore(std::make_shared<KeychainSecureStore>()), browser(std::make_shared<DesktopBrowserOpener>()),
      webAuthentication(browserSignIn(browser)), trayIcon(std::make_shared<QtTrayIcon>()),
      outsideClicks(std::make_shared<X11OutsideClickMonitor>(ownProcessID)),
      compositor(std::make_shared<X11CompositorStatus>()), panelHooks(std::make_shared<X11PanelWindowHooks>()) {}

// The service's one instance is made here, over the real grabber, so the service itself names
// only the role.
HotkeyService& HotkeyService::shared() {
    // Kept for the life of the process; the system drops the grab with it.
    static HotkeyService* const instance = new HotkeyService(LinuxSystem::shared().hotkeyGrabber);
    return *instance;
}
