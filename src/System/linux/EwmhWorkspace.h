/*
 * Turns X11 windows into application objects and brings an application's window to the front.
 * Window ids are plain numbers with 0 for none, and the calls keep no window state between them.
 */
#pragma once

#include "System/Workspace.h"
#include "System/linux/DesktopApplications.h"
#include "Utilities/Sleeper.h"

#include <QList>

#include <optional>

// The workspace over EWMH on Qt's X11 connection (server round trips only; no other client is
// asked anything).
class EwmhWorkspace final : public Workspace {
public:
    // A null `applications` gets a `DesktopApplications` of its own.
    explicit EwmhWorkspace(std::shared_ptr<Sleeper> sleeper = Sleeper::system(),
                           std::shared_ptr<DesktopApplications> applications = nullptr);

    std::shared_ptr<RunningApplication> frontmostApplication() override;
    std::shared_ptr<RunningApplication> runningApplication(qint32 processIdentifier) override;
    quint32 activeWindow() override;
    WindowClass windowClass(quint32 window) override;
    QCoro::Task<bool> activate(std::shared_ptr<RunningApplication> application, quint32 preferredWindow,
                               std::chrono::milliseconds confirmWithin) override;

private:
    // Takes the pairing of window and pid from the caller without checking it again.
    std::shared_ptr<RunningApplication> applicationFor(quint32 window, qint32 pid);
    std::optional<qint32> windowPid(quint32 window);
    QList<quint32> clientWindows();
    // `managed` says whether a window manager runs, which selects the test.
    bool isActive(quint32 window, bool managed);

    std::shared_ptr<Sleeper> m_sleeper;
    std::shared_ptr<DesktopApplications> m_applications;
};
