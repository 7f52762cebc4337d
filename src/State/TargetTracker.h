#pragma once

#include "Models/FocusedTarget.h"
#include "Protocols/FocusCapturing.h"
#include "Services/Local/PermissionsService.h"
#include "System/FocusEventMonitor.h"
#include "System/RunningApplication.h"
#include "System/Workspace.h"
#include "Utilities/Clock.h"
#include "Utilities/Sleeper.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Where text goes: remembers the last field and application of another application the user
// worked in (captured a moment after each key or button release and each change of the active
// window) and resolves the insertion target from the live focus, that application, or the
// remembered field. The hub's delegate; main thread only.
class TargetTracker final : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<PermissionsService> permissions;  // captures need accessibility
        std::shared_ptr<FocusCapturing> focus;
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<FocusEventMonitor> focusEvents;  // none: no tracking
        std::shared_ptr<Clock> clock;
        std::shared_ptr<Sleeper> sleeper;
        // This process, whose own windows and elements are never a target.
        qint64 ownProcessID = 0;
        std::optional<QString> ownBundleIdentifier;
    };

    // How long after a focus event its capture runs: the other application has settled its
    // focus by then.
    struct CaptureDelays {
        std::chrono::milliseconds afterInputRelease;
        std::chrono::milliseconds afterActivation;
    };
    static constexpr CaptureDelays captureDelays{std::chrono::milliseconds(80), std::chrono::milliseconds(140)};
    // How old a remembered target may be and still be used.
    static constexpr std::chrono::milliseconds externalTargetFreshness{30'000};

    explicit TargetTracker(Inputs inputs, QObject* parent = nullptr);
    ~TargetTracker() override;

    // Installs both focus sources once; later calls do nothing.
    void startExternalFocusTracking();
    // Remembers the active application when it is another one.
    void rememberFrontmostApplication();
    // The live focus when it is another application's; with `allowCachedTarget` then the focus
    // inside the last application, its application-level target, and the fresh remembered field.
    std::shared_ptr<FocusedTarget> resolvedInsertionTarget(bool allowCachedTarget);

    std::shared_ptr<FocusedTarget> lastExternalFocusedTarget() const { return m_lastExternalFocusedTarget; }
    std::shared_ptr<RunningApplication> lastExternalApplication() const { return m_lastExternalApplication; }
    bool isFocusTrackingInstalled() const { return !m_focusMonitorTokens.empty(); }

private:
    void scheduleFocusCapture(std::chrono::milliseconds delay);
    void rememberCurrentExternalFocusedTarget();
    std::shared_ptr<FocusedTarget> usableExternalTarget(std::shared_ptr<FocusedTarget> target);
    std::shared_ptr<FocusedTarget> targetFromLastExternalApplication();
    std::shared_ptr<FocusedTarget> freshLastExternalFocusedTarget() const;
    bool isExternalApplication(const std::shared_ptr<RunningApplication>& application) const;

    Inputs m_inputs;
    std::vector<std::shared_ptr<FocusEventMonitor::Token>> m_focusMonitorTokens;
    std::shared_ptr<FocusedTarget> m_lastExternalFocusedTarget;
    std::shared_ptr<RunningApplication> m_lastExternalApplication;
};
