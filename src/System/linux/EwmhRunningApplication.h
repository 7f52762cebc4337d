#pragma once

#include "System/RunningApplication.h"

// An application of the X11 session, known by one of its windows: the process id from
// _NET_WM_PID, the bundle identifier from WM_CLASS's class part, the name from its desktop entry.
// Termination is watched through a pidfd, so a reused process id is never mistaken for it.
class EwmhRunningApplication final : public RunningApplication {
public:
    EwmhRunningApplication(qint32 pid, quint32 window, std::optional<QString> className, std::optional<QString> name);
    ~EwmhRunningApplication() override;
    EwmhRunningApplication(const EwmhRunningApplication&) = delete;
    EwmhRunningApplication& operator=(const EwmhRunningApplication&) = delete;

    qint32 processIdentifier() const override { return m_pid; }
    std::optional<QString> bundleIdentifier() const override { return m_className; }
    std::optional<QString> localizedName() const override { return m_name; }
    bool isTerminated() const override;

    quint32 window() const { return m_window; }

private:
    qint32 m_pid;
    quint32 m_window;
    std::optional<QString> m_className;
    std::optional<QString> m_name;
    int m_pidfd = -1;
};
