#pragma once

#include <QProcess>

#include <memory>

// An XEmbed system tray on the test desktop (Debian's trayer, at the top-right corner), which
// gives the tray icon a geometry; started for a test and stopped when it ends.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // False when trayer is missing or did not take the tray selection in time.
    bool isRunning() const { return m_running; }
    void stop();

    // Whether some tray holds the selection of the default screen now.
    static bool trayIsPresent();

private:
    std::unique_ptr<QProcess> m_process;
    bool m_running = false;
};
