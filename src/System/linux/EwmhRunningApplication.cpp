/*
 * Ties an application object to one process by opening a pidfd at construction and polling it
 * whenever termination is asked about. The object owns the descriptor and closes it on
 * destruction, which is why the class cannot be copied.
 */
#include "System/linux/EwmhRunningApplication.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

EwmhRunningApplication::EwmhRunningApplication(qint32 pid, quint32 window, std::optional<QString> className,
                                               std::optional<QString> name)
    : m_pid(pid), m_window(window), m_className(std::move(className)), m_name(std::move(name)) {
    // Called by number, without a libc wrapper. On failure it returns -1, the same value a pid of
    // 0 or less leaves, and `isTerminated` reads both as ended.
    if (pid > 0) m_pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

EwmhRunningApplication::~EwmhRunningApplication() {
    if (m_pidfd >= 0) close(m_pidfd);
}

bool EwmhRunningApplication::isTerminated() const {
    // No pidfd: the process was already gone when it was looked up.
    if (m_pidfd < 0) return true;
    pollfd entry{m_pidfd, POLLIN, 0};
    // A pidfd turns readable when its process exits. The zero timeout makes this a check that does
    // not wait: 0 means still running.
    return poll(&entry, 1, 0) > 0;
}
