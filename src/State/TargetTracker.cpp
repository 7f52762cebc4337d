/*
 * Keeps one remembered field and one remembered application, and turns them into an insertion
 * target on request. Focus events schedule delayed captures, and each capture passes through
 * usableExternalTarget(), which rejects this process and stores what it accepts. Resolution uses
 * the same filter, so asking for a target can also change what is remembered. Without
 * accessibility permission no field is captured, but the frontmost application is still tracked.
 */
#include "State/TargetTracker.h"

#include "Utilities/MainTask.h"

#include <QPointer>

TargetTracker::TargetTracker(Inputs inputs, QObject* parent) : QObject(parent), m_inputs(std::move(inputs)) {}

TargetTracker::~TargetTracker() = default;

std::shared_ptr<FocusedTarget> TargetTracker::resolvedInsertionTarget(bool allowCachedTarget) {
    std::shared_ptr<FocusedTarget> live;
    if (m_inputs.permissions->accessibilityGranted()) live = m_inputs.focus->captureFocusedTarget();
    // Live focus wins even when cached targets are allowed; it fails here when it is absent or
    // belongs to this process.
    if (auto usable = usableExternalTarget(std::move(live))) return usable;
    if (!allowCachedTarget) return nullptr;
    if (auto fromApplication = targetFromLastExternalApplication()) return fromApplication;
    return freshLastExternalFocusedTarget();
}

// Filter and store in one step: a rejected target leaves the remembered pair untouched.
std::shared_ptr<FocusedTarget> TargetTracker::usableExternalTarget(std::shared_ptr<FocusedTarget> target) {
    if (!target) return nullptr;
    if (target->pid == m_inputs.ownProcessID) return nullptr;
    // Identifiers are compared only when both exist; otherwise the process id check alone decides.
    if (target->bundleID && m_inputs.ownBundleIdentifier && *target->bundleID == *m_inputs.ownBundleIdentifier)
        return nullptr;
    // Both fields change together here, whereas rememberFrontmostApplication() replaces only the
    // application, so the two can come to differ.
    m_lastExternalFocusedTarget = target;
    m_lastExternalApplication = target->application;
    return target;
}

std::shared_ptr<FocusedTarget> TargetTracker::targetFromLastExternalApplication() {
    if (!m_inputs.permissions->accessibilityGranted()) return nullptr;
    // The local copy keeps the application alive while usableExternalTarget() may replace the
    // member.
    const auto application = m_lastExternalApplication;
    if (!application || application->isTerminated() || !isExternalApplication(application)) return nullptr;
    if (auto focused = usableExternalTarget(m_inputs.focus->captureFocusedTarget(application))) return focused;
    // This application-level target is returned without being stored, so the remembered field
    // survives it.
    return m_inputs.focus->applicationFallbackTarget(application);
}

std::shared_ptr<FocusedTarget> TargetTracker::freshLastExternalFocusedTarget() const {
    const auto target = m_lastExternalFocusedTarget;
    if (!target) return nullptr;
    // Monotonic: a wall-clock jump must neither revive nor expire a target.
    const auto age = m_inputs.clock->monotonicNow() - target->capturedAtMonotonic;
    // A target exactly 30 s old still passes.
    if (age > externalTargetFreshness) return nullptr;
    if (target->application && target->application->isTerminated()) return nullptr;
    return target;
}

bool TargetTracker::isExternalApplication(const std::shared_ptr<RunningApplication>& application) const {
    if (!application) return false;
    if (application->processIdentifier() == m_inputs.ownProcessID) return false;
    if (!m_inputs.ownBundleIdentifier) return true;
    const auto bundleID = application->bundleIdentifier();
    return !(bundleID && *bundleID == *m_inputs.ownBundleIdentifier);
}

void TargetTracker::rememberFrontmostApplication() {
    auto frontmost = m_inputs.workspace->frontmostApplication();
    if (frontmost && isExternalApplication(frontmost)) m_lastExternalApplication = std::move(frontmost);
}

void TargetTracker::startExternalFocusTracking() {
    // One held token blocks a later call; if neither source installed, the list is still empty and
    // a later call tries again.
    if (!m_focusMonitorTokens.empty() || !m_inputs.focusEvents) return;
    QPointer<TargetTracker> weak(this);
    if (auto monitor = m_inputs.focusEvents->addInputReleaseMonitor([weak] {
            startMainTask(weak, [weak]() -> QCoro::Task<> {
                if (weak) weak->scheduleFocusCapture(captureDelays.afterInputRelease);
                co_return;
            });
        }))
        m_focusMonitorTokens.push_back(std::move(monitor));
    if (auto observer = m_inputs.focusEvents->addActivationObserver([weak] {
            startMainTask(weak, [weak]() -> QCoro::Task<> {
                if (!weak) co_return;
                // Recorded before the 140 ms wait, so the application is known even if the later
                // capture finds no field.
                weak->rememberFrontmostApplication();
                if (weak) weak->scheduleFocusCapture(captureDelays.afterActivation);
            });
        }))
        m_focusMonitorTokens.push_back(std::move(observer));
}

// Pending captures are not cancelled, so a burst of events runs one for each.
void TargetTracker::scheduleFocusCapture(std::chrono::milliseconds delay) {
    QPointer<TargetTracker> weak(this);
    std::shared_ptr<Sleeper> sleeper = m_inputs.sleeper;
    startMainTask(this, [weak, sleeper, delay]() -> QCoro::Task<> {
        try {
            co_await sleeper->sleep(delay);
        } catch (...) {
        }
        // Reached even when the sleep throws: the capture then simply runs early.
        if (weak) weak->rememberCurrentExternalFocusedTarget();
    });
}

void TargetTracker::rememberCurrentExternalFocusedTarget() {
    if (m_inputs.permissions->accessibilityGranted()) {
        if (usableExternalTarget(m_inputs.focus->captureFocusedTarget())) return;
    }
    rememberFrontmostApplication();
}
