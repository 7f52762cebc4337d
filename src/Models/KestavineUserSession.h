#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The signed-in user as the rest of the system sees it. Equality only.
struct KestavineUserSession {
    QString uid;
    std::optional<QString> email;
    std::optional<QString> displayName;
    std::optional<QUrl> photoURL;

    friend bool operator==(const KestavineUserSession&, const KestavineUserSession&) = default;
};
