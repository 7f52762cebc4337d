// Start of the process to its tray icon shown: the executable started as a user starts it, the
// clock stopped when its icon is embedded and viewable in an XEmbed tray (trayer). Runs under the
// test harness's desktop: tests/harness/run-tests.sh BUILD -R bench_Startup -V.
#include "support/DesktopProbe.h"
#include "support/TrayHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TrayHost tray;
    if (!tray.isRunning()) {
        std::printf("bench_Startup: no XEmbed tray could be started (trayer); no figures\n");
        return 1;
    }
    DesktopProbe probe;
    const QString executable = QStringLiteral(KESTAVINE_BINARY_DIR "/src/kestavine");
    const QString instanceSocket = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                                   QStringLiteral("/com.kestavine.Kestavine.instance");
    constexpr int runs = 15;
    std::vector<double> ms;
    for (int run = 0; run <= runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer clock;
        clock.start();
        process.start(executable, {});
        process.waitForStarted(5000);
        bool shown = false;
        while (clock.elapsed() < 10000 && !shown) {
            shown = !probe.viewableIconsOf(process.processId()).isEmpty();
            if (!shown) QThread::usleep(500);
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        process.terminate();
        process.waitForFinished(5000);
        // A terminated instance leaves its socket; a user's start finds none.
        QFile::remove(instanceSocket);
        if (!shown) {
            std::printf("bench_Startup: the tray icon did not appear within 10 s\n");
            return 1;
        }
        if (run > 0) ms.push_back(elapsed); // the first start warms the caches
        QThread::msleep(200);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_Startup: process start to tray icon shown, %d starts: median %.1f ms, min %.1f ms, max %.1f ms "
                "(target: at most 300 ms)\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
