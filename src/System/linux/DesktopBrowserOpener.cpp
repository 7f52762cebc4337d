/*
 * Opens a URL in the user's browser by running xdg-open as a child process, with Qt's desktop
 * services taking over when xdg-open is not on the path. The result arrives in two stages: the
 * return value says only whether the program started, and a failing exit status reaches the caller
 * later through the callback, from the event loop.
 */
#include "System/linux/DesktopBrowserOpener.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

bool DesktopBrowserOpener::open(const QUrl& url) { return openWatched(url, {}); }

bool DesktopBrowserOpener::openWatched(const QUrl& url, std::function<void()> failedLater) {
    // Looked up on each call, so nothing is cached. In the Qt branch `failedLater` is dropped and
    // never called.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return QDesktopServices::openUrl(url);
    // Not parented and never killed: a browser that xdg-open keeps in the foreground lives on
    // after us.
    auto* process = new QProcess();
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    // Connected before the start so no exit is missed. The lambda holds a copy of the running
    // clock: exit status 3 after 400 ms calls `failedLater`, the same status after 12000 ms does
    // not. The process object deletes itself here, as it has no parent.
    QObject::connect(process, &QProcess::finished, process,
                     [process, failedLater, clock](int status, QProcess::ExitStatus how) {
                         const bool failed = how != QProcess::NormalExit || status != 0;
                         if (failed && failedLater && clock.elapsed() < failureWindow.count()) failedLater();
                         process->deleteLater();
                     });
    process->start(opener, {url.toString(QUrl::FullyEncoded)});
    // Blocks the caller for at most a second. QProcess emits no `finished` for a program that
    // failed to start, so the object must be released here.
    if (!process->waitForStarted(1000)) {
        process->deleteLater();
        return false;
    }
    return true;
}
