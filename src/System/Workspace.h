#pragma once

#include "System/RunningApplication.h"
#include "System/WindowClass.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <memory>

// The running applications of the desktop session and their windows.
class Workspace {
public:
    virtual ~Workspace() = default;
    // The application of the active window; nullptr when no window is active.
    virtual std::shared_ptr<RunningApplication> frontmostApplication() = 0;
    // The application with this process id when it has a window; nullptr otherwise.
    virtual std::shared_ptr<RunningApplication> runningApplication(qint32 processIdentifier) = 0;
    // The active window; 0 when none.
    virtual quint32 activeWindow() = 0;
    virtual WindowClass windowClass(quint32 window) = 0;
    // Brings the application to the front (its `preferredWindow` when that is still one of its
    // windows, else its topmost one); true once the window is confirmed active, which is waited
    // for at most `confirmWithin`.
    virtual QCoro::Task<bool> activate(std::shared_ptr<RunningApplication> application, quint32 preferredWindow,
                                       std::chrono::milliseconds confirmWithin) = 0;
};
