/*
 * Starts the executable again and again, one process at a time, and polls the desktop until a
 * viewable icon belongs to that process. Each run is ended and its socket removed before the next,
 * so that every start meets the same conditions.
 */
#include "support/StartToTray.h"

#include "support/DesktopProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace StartToTray {

std::vector<double> measure(const QString& executable, int starts, const QProcessEnvironment& environment) {
    DesktopProbe probe;
    const QString instanceSocket = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                   QStringLiteral("/com.kestavine.Kestavine.instance");
    std::vector<double> ms;
    // The bound is inclusive: 5 starts make six runs, and run 0 is left out below.
    for (int run = 0; run <= starts; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(executable, {});
        process.waitForStarted(5000);
        bool shown = false;
        while (clock.elapsed() < 10000 && !shown) {
            shown = !probe.viewableIconsOf(process.processId()).isEmpty();
            if (!shown) QThread::usleep(500);
        }
        // Read before terminate(), so the time to shut down is not counted.
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        process.terminate();
        process.waitForFinished(5000);
        // A terminated instance leaves its socket; a user's start finds none.
        QFile::remove(instanceSocket);
        // One missing icon discards the times already taken; the check comes after the cleanup so
        // that a failed run is tidied too.
        if (!shown) return {};
        if (run > 0) ms.push_back(elapsed);
        QThread::msleep(200);
    }
    return ms;
}

} // namespace StartToTray
