#pragma once

#include <QString>

#include <optional>

// A running application of the desktop session (the workspace role implements it).
class RunningApplication {
public:
    virtual ~RunningApplication() = default;
    virtual qint32 processIdentifier() const = 0;
    virtual std::optional<QString> bundleIdentifier() const = 0;
    virtual std::optional<QString> localizedName() const = 0;
    virtual bool isTerminated() const = 0;
};
