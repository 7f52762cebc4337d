#include "KestavineApp.h"
#include "System/linux/AllocatorTuning.h"
#include "System/linux/ApplicationIcon.h"
#include "System/linux/DesktopEntry.h"
#include "System/linux/LinuxSystem.h"
#include "Utilities/InstalledFiles.h"

#include <QApplication>

int main(int argc, char** argv) {
    AllocatorTuning::apply();
    // Started by the browser with a sign-in callback: pass it to the running instance and stop.
    if (const auto status = LinuxSystem::handOffSignInCallback(argc, argv)) return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    QApplication::setDesktopFileName(QLatin1String(DesktopEntry::applicationID));

    // A second start hands over to the running instance before it shows or grabs anything.
    if (const auto status = LinuxSystem::claimSingleInstance()) return *status;

    QApplication::setWindowIcon(ApplicationIcon::load(InstalledFiles::dataDirectory() + QStringLiteral("/icons")));
    KestavineApp application(LinuxSystem::singleInstance());
    return QApplication::exec();
}
