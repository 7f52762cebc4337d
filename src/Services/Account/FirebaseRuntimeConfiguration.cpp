/*
 * Searches four of the settings for the placeholder text anywhere inside them; one case-sensitive
 * hit makes the answer false.
 */
#include "Services/Account/FirebaseRuntimeConfiguration.h"

bool FirebaseRuntimeConfiguration::isConfigured() const {
    const QString placeholder = QStringLiteral("REPLACE");
    for (const QString* value : {&apiKey, &googleAppID, &clientID, &reversedClientID})
        if (value->contains(placeholder, Qt::CaseSensitive)) return false;
    return true;
}
