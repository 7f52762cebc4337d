#pragma once

#include "Services/Delivery/AccessibilityService.h"
#include "Services/Delivery/InsertionService.h"
#include "System/linux/AtspiAccessibility.h"
#include "System/linux/LinuxSystem.h"

#include <QCoroTask>

#include <memory>

// The delivery services over the composition root's real desktop roles (AT-SPI, EWMH, the X11
// clipboard, XTest), for the system tests and the delivery benchmark. Needs the harness's X11
// display.
struct RealDelivery {
    LinuxSystem& system = LinuxSystem::shared();
    std::shared_ptr<Workspace> workspace = system.workspace;
    std::shared_ptr<AccessibilityService> service =
        std::make_shared<AccessibilityService>(system.accessibility, system.workspace);
    InsertionMethod method = InsertionMethod::hybrid;
    InsertionService insertion{
        InsertionService::Inputs{[] { return true; }, [this] { return system.keyStrokes->isAvailable(); },
                                 [this] { return method; }},
        InsertionService::Roles{service, system.pasteboard, system.keyStrokes, system.workspace}};

    bool accessibilityConnected() const {
        const auto atspi = std::dynamic_pointer_cast<AtspiAccessibility>(system.accessibility);
        return atspi && atspi->isConnected();
    }
    InsertionResult insert(const QString& text, std::shared_ptr<FocusedTarget> target) {
        return QCoro::waitFor(insertion.insert(RenderedPrompt{PromptItem{}, text, {}}, std::move(target)));
    }
};
