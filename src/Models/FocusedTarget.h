#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <chrono>
#include <memory>
#include <optional>

class AccessibleElement;
class RunningApplication;

// The captured insertion target in another application. Shared by reference, never copied;
// identified by `id`, fresh per capture.
class FocusedTarget {
public:
    FocusedTarget(qint32 pid, std::optional<QString> bundleID, std::optional<QString> applicationName,
                  std::shared_ptr<RunningApplication> application, std::shared_ptr<AccessibleElement> element,
                  std::optional<QString> role, std::optional<QString> subrole, QDateTime capturedAt,
                  std::chrono::steady_clock::time_point capturedAtMonotonic = std::chrono::steady_clock::now(),
                  quint32 windowID = 0)
        : id(QUuid::createUuid()), pid(pid), bundleID(std::move(bundleID)), applicationName(std::move(applicationName)),
          application(std::move(application)), element(std::move(element)), role(std::move(role)),
          subrole(std::move(subrole)), capturedAt(std::move(capturedAt)), capturedAtMonotonic(capturedAtMonotonic),
          windowID(windowID) {}
    FocusedTarget(const FocusedTarget&) = delete;
    FocusedTarget& operator=(const FocusedTarget&) = delete;

    const QUuid id;
    const qint32 pid;
    const std::optional<QString> bundleID;
    const std::optional<QString> applicationName;
    const std::shared_ptr<RunningApplication> application;
    const std::shared_ptr<AccessibleElement> element;
    const std::optional<QString> role;
    const std::optional<QString> subrole;
    const QDateTime capturedAt;
    // Ages are measured on this monotonic time, never on the wall clock.
    const std::chrono::steady_clock::time_point capturedAtMonotonic;
    // The X11 window of the target, for activation; 0 when unknown.
    const quint32 windowID;
};
