/*
 * Starts trayer, waits until the tray selection has an owner, and shuts the process down again.
 * m_running turns true only once an owner is seen while the process runs, so a successful start
 * alone is not enough. The constructor and stop() both poll trayIsPresent(), which asks through a
 * new DesktopProbe each time.
 */
#include "support/TrayHost.h"

#include "support/DesktopProbe.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

TrayHost::TrayHost() : m_process(std::make_unique<QProcess>()) {
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    if (trayer.isEmpty()) return;
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                              QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                              QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                              QStringLiteral("true")});
    if (!m_process->waitForStarted(5000)) return;
    QDeadlineTimer deadline(10000);
    // Also ends early when trayer exits by itself, which leaves m_running false.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        if (trayIsPresent()) {
            m_running = true;
            return;
        }
        QThread::msleep(20);
    }
}

TrayHost::~TrayHost() { stop(); }

void TrayHost::stop() {
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_running = false;
    // The selection can outlast the process briefly; waiting keeps a following TrayHost from
    // taking the old owner for its own.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && trayIsPresent()) QThread::msleep(20);
}

bool TrayHost::trayIsPresent() {
    DesktopProbe probe;
    return probe.selectionHasOwner("_NET_SYSTEM_TRAY_S0");
}
