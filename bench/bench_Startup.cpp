// Start of the process to its tray icon shown: the executable started as a user starts it, the
// clock stopped when its icon is embedded and viewable in an XEmbed tray (trayer). Runs under the
// test harness's desktop: tests/harness/run-tests.sh BUILD -R bench_Startup -V.
#include "support/StartToTray.h"
#include "support/TrayHost.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TrayHost tray;
    if (!tray.isRunning()) {
        std::printf("bench_Startup: no XEmbed tray could be started (trayer); no figures\n");
        return 1;
    }
    constexpr int runs = 15;
    std::vector<double> ms = StartToTray::measure(QStringLiteral(KESTAVINE_BINARY_DIR "/src/kestavine"), runs);
    if (ms.empty()) {
        std::printf("bench_Startup: the tray icon did not appear within 10 s\n");
        return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_Startup: process start to tray icon shown, %d starts: median %.1f ms, min %.1f ms, max %.1f ms "
                "(target: at most 300 ms)\n",
                runs, ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}
