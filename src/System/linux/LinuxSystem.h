#pragma once

#include "System/Accessibility.h"
#include "System/AccessibilityTrust.h"
#include "System/BrowserOpener.h"
#include "System/CompositorStatus.h"
#include "System/EventPostingAccess.h"
#include "System/FocusEventMonitor.h"
#include "System/HotkeyGrabber.h"
#include "System/KeyStrokes.h"
#include "System/LoginItem.h"
#include "System/OutsideClickMonitor.h"
#include "System/PanelWindowHooks.h"
#include "System/Pasteboard.h"
#include "System/SecureStore.h"
#include "System/TrayIcon.h"
#include "System/WebAuthenticationSessionFactory.h"
#include "System/Workspace.h"

#include <QString>

#include <memory>
#include <optional>

class InstanceHandoff;

// The one place that builds the real platform objects of this desktop. Every service, the hub
// and the interface take their roles from here; nothing else constructs a Linux class. The
// tests' FakeSystem holds a fake for each member.
class LinuxSystem final {
public:
    // The process's objects, made on first use (after the QGuiApplication exists) and never
    // released: the hot-key grab, the focus sources and the clipboard live as long as the process.
    static LinuxSystem& shared();
    // When the command line is one sign-in callback, hands it to the running instance and returns
    // the exit status; main() calls it before anything else starts.
    static std::optional<int> handOffSignInCallback(int argc, char** argv);
    // One instance per user, claimed after the QApplication exists and before anything else of the
    // start-up: a later start hands over to the running instance and gets the exit status to end
    // with; the first start gets none and becomes the instance.
    static std::optional<int> claimSingleInstance();
    // The instance's end of the hand-over, which announces each later start; null before the
    // claim or when no socket could be taken.
    static InstanceHandoff* singleInstance();

    LinuxSystem();
    LinuxSystem(const LinuxSystem&) = delete;
    LinuxSystem& operator=(const LinuxSystem&) = delete;

    // This process, whose own windows and elements are never a target.
    const qint64 ownProcessID;
    // Our windows carry the application name as their class, which the workspace reports as the
    // bundle identifier; none before the name is set.
    const std::optional<QString> ownBundleIdentifier;

    const std::shared_ptr<AccessibilityTrust> accessibilityTrust;
    const std::shared_ptr<EventPostingAccess> eventPosting;
    const std::shared_ptr<Accessibility> accessibility;
    const std::shared_ptr<Workspace> workspace;
    const std::shared_ptr<Pasteboard> pasteboard;
    const std::shared_ptr<KeyStrokes> keyStrokes;
    const std::shared_ptr<FocusEventMonitor> focusEvents;
    const std::shared_ptr<HotkeyGrabber> hotkeyGrabber;
    const std::shared_ptr<LoginItem> loginItem;
    const std::shared_ptr<SecureStore> secureStore;
    const std::shared_ptr<BrowserOpener> browser;
    const std::shared_ptr<WebAuthenticationSessionFactory> webAuthentication;
    // The tray controller's roles.
    const std::shared_ptr<TrayIcon> trayIcon;
    const std::shared_ptr<OutsideClickMonitor> outsideClicks;
    const std::shared_ptr<CompositorStatus> compositor;
    const std::shared_ptr<PanelWindowHooks> panelHooks;
};
