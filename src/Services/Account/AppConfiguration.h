#pragma once

#include "Models/Endpoints.h"
#include "Services/Account/FirebaseRuntimeConfiguration.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The configuration loaded once at start-up from "GoogleService-Info.plist" and
// "FirebaseConfig.plist", with a built-in fallback for every value. No equality.
struct AppConfiguration {
    FirebaseRuntimeConfiguration firebase;
    QString logicalLibraryAppID;
    QString supportEmail;
    QUrl publicShareBaseURL;
    // Base addresses of the cloud services: the public Google ones unless FirebaseConfig.plist
    // names others ("ENDPOINT_IDENTITY" and so on).
    Endpoints endpoints;
    // The Secret Service's service name the signed-in session is kept under ("Kestavine"); a
    // configuration of its own (the demo's) names another, so it never meets the user's session.
    QString keyringService;

    // The built-in configuration, made once.
    static const AppConfiguration& fallback();

    // Reads both property lists, each from the first of `directories` that holds it, and never
    // fails: whatever is missing, unreadable or mistyped takes the fallback's value.
    static AppConfiguration load();
    static AppConfiguration load(const QStringList& directories);

    // Every key read from the property lists.
    static const QStringList& propertyListKeys();

    // Assembles a configuration from the two lists' string values (absent = not read).
    static AppConfiguration assemble(const std::optional<QHash<QString, QString>>& firebaseConfig,
                                     const std::optional<QHash<QString, QString>>& googleServiceInfo);

    // The per-user directory ($XDG_CONFIG_HOME/kestavine), then the installed data directory
    // (share/kestavine beside the executable's bin/; the build tree has its own copy there).
    static QString userDirectory();
    static QString installedDirectory();
    static QStringList searchDirectories();
};
