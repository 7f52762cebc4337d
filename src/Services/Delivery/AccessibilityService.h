#pragma once

#include "Models/FocusedTarget.h"
#include "Protocols/FocusCapturing.h"
#include "System/Accessibility.h"
#include "System/Workspace.h"
#include "Utilities/Clock.h"

#include <memory>

// Reads and writes the user-interface elements of other applications: captures the focused
// element as an insertion target, recognises password fields and writes text at the selection.
// Keeps no state of its own.
class AccessibilityService final : public FocusCapturing {
public:
    AccessibilityService(std::shared_ptr<Accessibility> accessibility, std::shared_ptr<Workspace> workspace,
                         std::shared_ptr<Clock> clock = Clock::system());

    // The element with the desktop-wide keyboard focus, with the frontmost application as
    // fallback application; nullptr when nothing has focus. Whether it belongs to another
    // application is for the caller to decide.
    std::shared_ptr<FocusedTarget> captureFocusedTarget() override;
    // The element focused inside this application; nullptr when none.
    std::shared_ptr<FocusedTarget> captureFocusedTarget(const std::shared_ptr<RunningApplication>& application) override;
    // The application-level target: always made, and asks the application nothing.
    std::shared_ptr<FocusedTarget> applicationFallbackTarget(const std::shared_ptr<RunningApplication>& application) override;

    static bool isSecureField(const FocusedTarget& target);
    // Whether the target's value can be written (false when it could not be asked).
    bool isValueSettable(const FocusedTarget& target);
    // Writes the text at the target's selection; true when the field reads back with the text
    // in its place.
    bool insertText(const QString& text, const FocusedTarget& target);

    static constexpr const char* applicationRole = "AXApplication";
    static constexpr const char* secureTextFieldSubrole = "AXSecureTextField";

private:
    std::shared_ptr<FocusedTarget> makeFocusedTarget(std::shared_ptr<AccessibleElement> element,
                                                     std::shared_ptr<RunningApplication> fallbackApplication);
    quint32 windowFor(qint32 pid);

    std::shared_ptr<Accessibility> m_accessibility;
    std::shared_ptr<Workspace> m_workspace;
    std::shared_ptr<Clock> m_clock;
};
