/*
 * Bundles a fresh set of platform fakes, so that a test can build one object, adjust the fakes it
 * cares about and hand the same instances to the code it runs. Members are found by name, since
 * the struct has no base class. The pointers keep the concrete fake types, which leaves the test's
 * own fields and triggers within reach. Copying the struct shares the fakes; building another
 * gives separate ones.
 */
#pragma once

#include "support/FakeAccessibility.h"
#include "support/FakeAccessibilityTrust.h"
#include "support/FakeBrowserOpener.h"
#include "support/FakeCompositorStatus.h"
#include "support/FakeEventPostingAccess.h"
#include "support/FakeFocusEvents.h"
#include "support/FakeHotkeyGrabber.h"
#include "support/FakeKeyStrokes.h"
#include "support/FakeLoginItem.h"
#include "support/FakeOutsideClickMonitor.h"
#include "support/FakePanelWindowHooks.h"
#include "support/FakePasteboard.h"
#include "support/FakeSecureStore.h"
#include "support/FakeTrayIcon.h"
#include "support/FakeWebAuthentication.h"
#include "support/FakeWorkspace.h"

#include <QString>

#include <memory>
#include <optional>

// The tests' LinuxSystem: one fake for each platform role, under the same names. This process
// is pid 100, "Kestavine".
struct FakeSystem {
    // The workspace does not list this process by itself; a test that looks up pid 100 there must
    // add it.
    qint64 ownProcessID = 100;
    std::optional<QString> ownBundleIdentifier = QStringLiteral("Kestavine");

    std::shared_ptr<FakeAccessibilityTrust> accessibilityTrust = std::make_shared<FakeAccessibilityTrust>();
    std::shared_ptr<FakeEventPostingAccess> eventPosting = std::make_shared<FakeEventPostingAccess>();
    std::shared_ptr<FakeAccessibility> accessibility = std::make_shared<FakeAccessibility>();
    // Starts with no frontmost application and 0 as the active window.
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyStrokes> keyStrokes = std::make_shared<FakeKeyStrokes>();
    std::shared_ptr<FakeFocusEvents> focusEvents = std::make_shared<FakeFocusEvents>();
    std::shared_ptr<FakeHotkeyGrabber> hotkeyGrabber = std::make_shared<FakeHotkeyGrabber>();
    // Starts unregistered.
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeSecureStore> secureStore = std::make_shared<FakeSecureStore>();
    std::shared_ptr<FakeBrowserOpener> browser = std::make_shared<FakeBrowserOpener>();
    // A factory: the sessions it makes are reached through its last() or sessions.
    std::shared_ptr<FakeWebAuthenticationFactory> webAuthentication = std::make_shared<FakeWebAuthenticationFactory>();
    // Has a ready anchor, a 24 by 24 icon at x 1200 on a 1280 by 800 screen.
    std::shared_ptr<FakeTrayIcon> trayIcon = std::make_shared<FakeTrayIcon>();
    std::shared_ptr<FakeOutsideClickMonitor> outsideClicks = std::make_shared<FakeOutsideClickMonitor>();
    std::shared_ptr<FakeCompositorStatus> compositor = std::make_shared<FakeCompositorStatus>();
    std::shared_ptr<FakePanelWindowHooks> panelHooks = std::make_shared<FakePanelWindowHooks>();
};
