/*
 * Answers questions about applications and windows from fields the test fills in, and records the
 * activations asked for. The frontmost application, the pid table and the active window are
 * independent: setting one does not update the others, and activate() changes only the active
 * window.
 */
#pragma once

#include "System/Workspace.h"

#include <QHash>
#include <QList>

// A running application with the answers the test gives it.
class FakeRunningApplication final : public RunningApplication {
public:
    // Inside the initializers the names in parentheses mean the parameters, which hide the members
    // of the same name.
    FakeRunningApplication(qint32 pid, std::optional<QString> bundleID, std::optional<QString> name)
        : pid(pid), bundleID(std::move(bundleID)), name(std::move(name)) {}
    qint32 pid;
    std::optional<QString> bundleID;
    std::optional<QString> name;
    bool terminated = false;

    qint32 processIdentifier() const override { return pid; }
    std::optional<QString> bundleIdentifier() const override { return bundleID; }
    std::optional<QString> localizedName() const override { return name; }
    bool isTerminated() const override { return terminated; }
};

// Applications and windows as the test arranges them; activation succeeds unless refused.
class FakeWorkspace final : public Workspace {
public:
    std::shared_ptr<RunningApplication> frontmost;
    QHash<qint32, std::shared_ptr<RunningApplication>> applications;
    quint32 active = 0;
    QHash<quint32, WindowClass> classes;
    bool activationSucceeds = true;
    // The window that becomes active when an application is activated.
    quint32 windowAfterActivation = 0;
    QList<qint32> activated;

    std::shared_ptr<RunningApplication> frontmostApplication() override { return frontmost; }
    // An unlisted pid gives a null pointer.
    std::shared_ptr<RunningApplication> runningApplication(qint32 pid) override { return applications.value(pid); }
    quint32 activeWindow() override { return active; }
    WindowClass windowClass(quint32 window) override { return classes.value(window); }
    QCoro::Task<bool> activate(std::shared_ptr<RunningApplication> application, quint32, std::chrono::milliseconds) override {
        // Recorded before the outcome is known, so refused activations are listed too. The
        // application must not be null; the window and the timeout are ignored.
        activated.append(application->processIdentifier());
        // A windowAfterActivation of 0 leaves the active window as it was.
        if (activationSucceeds && windowAfterActivation) active = windowAfterActivation;
        // A terminated application gives false even when activationSucceeds is true.
        co_return activationSucceeds && !application->isTerminated();
    }
};
