/*
 * Turns the configuration's own check into a start-up text: nothing when it passes, otherwise a
 * hint with `userDirectory` filled into %1.
 */
#include "Services/Account/FirebaseBootstrap.h"

std::optional<QString> FirebaseBootstrap::message(const AppConfiguration& configuration, const QString& userDirectory) {
    if (configuration.firebase.isConfigured()) return std::nullopt;
    return QStringLiteral("Add %1/GoogleService-Info.plist or update the fallback FirebaseConfig.plist with valid "
                          "Firebase values.")
        .arg(userDirectory);
}
