#pragma once

#include "Services/Account/AppConfiguration.h"

#include <QString>

#include <optional>

// The loaded configuration with the message that says whether the cloud configuration is usable.
class FirebaseBootstrap {
public:
    explicit FirebaseBootstrap(AppConfiguration configuration) : configuration(std::move(configuration)) {}
    FirebaseBootstrap(const FirebaseBootstrap&) = delete;
    FirebaseBootstrap& operator=(const FirebaseBootstrap&) = delete;

    const AppConfiguration configuration;
    // Absent until the start-up sets it (see message()).
    std::optional<QString> statusMessage;

    // Absent when `configuration` is configured; otherwise the text that says where the property
    // lists go, naming `userDirectory`.
    static std::optional<QString> message(const AppConfiguration& configuration,
                                          const QString& userDirectory = AppConfiguration::userDirectory());
};
