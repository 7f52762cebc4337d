#pragma once

#include <QString>

// The cloud client settings. No equality.
struct FirebaseRuntimeConfiguration {
    QString apiKey;
    QString projectID;
    QString gcmSenderID;
    QString googleAppID;
    QString clientID;
    QString reversedClientID;
    QString bundleID;
    QString storageBucket;

    // False while the key, app id or either client id still holds a "REPLACE" placeholder.
    bool isConfigured() const;
};
