#include "KestavineApp.h"
#include "System/linux/LinuxSystem.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Started by the browser with a sign-in callback: pass it to the running instance and stop.
    if (const auto status = LinuxSystem::handOffSignInCallback(argc, argv)) return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    QApplication::setDesktopFileName(QStringLiteral("com.kestavine.Kestavine"));

    // A second start hands over to the running instance before it shows or grabs anything.
    if (const auto status = LinuxSystem::claimSingleInstance()) return *status;

    KestavineApp application(LinuxSystem::singleInstance());
    return QApplication::exec();
}
