#pragma once

#include "Services/Delivery/AccessibilityService.h"
#include "Services/Delivery/InsertionService.h"
#include "System/linux/AtspiAccessibility.h"
#include "System/linux/EwmhWorkspace.h"
#include "System/linux/X11Pasteboard.h"
#include "System/linux/XTestKeyStrokes.h"

#include <QCoroTask>

#include <memory>

// The delivery services over the real desktop roles (AT-SPI, EWMH, the X11 clipboard, XTest),
// for the system tests and the delivery benchmark. Needs the harness's X11 display.
struct RealDelivery {
    std::shared_ptr<AtspiAccessibility> accessibility = std::make_shared<AtspiAccessibility>();
    std::shared_ptr<EwmhWorkspace> workspace = std::make_shared<EwmhWorkspace>();
    std::shared_ptr<AccessibilityService> service = std::make_shared<AccessibilityService>(accessibility, workspace);
    std::shared_ptr<X11Pasteboard> pasteboard = std::make_shared<X11Pasteboard>();
    InsertionMethod method = InsertionMethod::hybrid;
    InsertionService insertion{
        InsertionService::Inputs{[] { return true; }, [] { return XTestKeyStrokes().isAvailable(); },
                                 [this] { return method; }},
        InsertionService::Roles{service, pasteboard, std::make_shared<XTestKeyStrokes>(), workspace}};

    InsertionResult insert(const QString& text, std::shared_ptr<FocusedTarget> target) {
        return QCoro::waitFor(insertion.insert(RenderedPrompt{PromptItem{}, text, {}}, std::move(target)));
    }
};
