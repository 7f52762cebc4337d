#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

// Starts a desktop entry the way a desktop's application menu does: through GIO, which checks
// TryExec, finds the program on PATH and expands the Exec line. The started program keeps
// running until it exits or stop() ends it.
class DesktopLauncher {
public:
    // `environment` is what the menu's session would pass on (PATH, the XDG folders).
    DesktopLauncher(const QString& entryPath, const QProcessEnvironment& environment);
    ~DesktopLauncher();
    DesktopLauncher(const DesktopLauncher&) = delete;
    DesktopLauncher& operator=(const DesktopLauncher&) = delete;

    // The started program's process id; 0 when GIO refused the entry or could not start it.
    qint64 pid() const { return m_pid; }
    // GIO's own words when it refused.
    QString error() const { return m_error; }
    bool isRunning() const;
    // Asks the program to end, then ends it, and waits.
    void stop();

private:
    std::unique_ptr<QProcess> m_gio;
    qint64 m_pid = 0;
    QString m_error;
};
