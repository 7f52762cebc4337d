/*
 * Starts a desktop entry through a small Python helper that calls GIO, prints the program's
 * process id and stays alive until that program ends. The helper's state therefore stands for the
 * program's: isRunning() and stop() watch the helper but signal the program. The constructor
 * blocks until the id, a refusal or the time limit.
 */
#include "support/DesktopLauncher.h"

#include <QDeadlineTimer>
#include <QThread>

#include <csignal>

namespace {
// Debian's interpreter, where python3-gi lives. It stays the program's parent and reaps it.
const char* launcherScript = R"(import sys, gi
gi.require_version('Gio', '2.0')
from gi.repository import Gio, GLib
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
if info is None:
    print('GIO did not accept the entry (invalid, or its TryExec is not on PATH)', file=sys.stderr)
    sys.exit(2)
loop = GLib.MainLoop()
def started(appinfo, pid, data):
    print(pid, flush=True)
    GLib.child_watch_add(GLib.PRIORITY_DEFAULT, pid, lambda p, status: loop.quit())
info.launch_uris_as_manager([], None, GLib.SpawnFlags.SEARCH_PATH | GLib.SpawnFlags.DO_NOT_REAP_CHILD,
                            None, None, started, None)
loop.run()
)";
} // namespace

DesktopLauncher::DesktopLauncher(const QString& entryPath, const QProcessEnvironment& environment)
    : m_gio(std::make_unique<QProcess>()) {
    m_gio->setProcessEnvironment(environment);
    m_gio->start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(launcherScript), entryPath});
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && !m_gio->canReadLine() && m_gio->state() != QProcess::NotRunning)
        m_gio->waitForReadyRead(100);
    // Text that is not a number gives 0, the same value as a refused entry.
    if (m_gio->canReadLine()) m_pid = m_gio->readLine().trimmed().toLongLong();
    if (!m_pid) {
        // Waiting for the helper's exit lets its error text arrive in full before it is read.
        m_gio->waitForFinished(5000);
        m_error = QString::fromUtf8(m_gio->readAllStandardError()).trimmed();
    }
}

DesktopLauncher::~DesktopLauncher() { stop(); }

// The test of m_pid also protects stop(): kill() with process id 0 would signal the test's own
// process group.
bool DesktopLauncher::isRunning() const { return m_pid && m_gio->state() == QProcess::Running; }

void DesktopLauncher::stop() {
    // The launcher ends once its child has ended.
    if (isRunning()) {
        ::kill(pid_t(m_pid), SIGTERM);
        // Waits for the helper, which leaves its main loop when its child watch sees the program
        // end.
        if (!m_gio->waitForFinished(5000)) {
            ::kill(pid_t(m_pid), SIGKILL);
            m_gio->waitForFinished(5000);
        }
    }
    // Reached with a live helper when no id was ever printed, or when the program's end did not
    // bring the helper down.
    if (m_gio->state() != QProcess::NotRunning) {
        m_gio->kill();
        m_gio->waitForFinished(5000);
    }
}
