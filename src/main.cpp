#include "KestavineApp.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/InstanceHandoff.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    // Started by the browser with a sign-in callback: pass it to the running instance and stop.
    if (const auto status = CallbackHandoff::handOffIfRequested(argc, argv)) return *status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestavine"));
    QApplication::setDesktopFileName(QStringLiteral("com.kestavine.Kestavine"));

    // A second start hands over to the running instance before it shows or grabs anything.
    InstanceHandoff instance(InstanceHandoff::defaultSocketPath());
    switch (instance.claim()) {
    case InstanceHandoff::Claim::handedOver: return 0;
    case InstanceHandoff::Claim::unanswered:
        QTextStream(stderr) << "Kestavine is already running but does not answer." << Qt::endl;
        return 1;
    case InstanceHandoff::Claim::first: break;
    }

    KestavineApp application(&instance);
    return QApplication::exec();
}
