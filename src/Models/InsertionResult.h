#pragma once

#include "Models/InsertionFailureReason.h"
#include "Models/InsertionMethod.h"

#include <QString>

#include <optional>

// The outcome of an insert, copy or share, and of a failed launch-at-login change. No equality.
struct InsertionResult {
    bool succeeded = false;
    std::optional<InsertionMethod> method;
    QString message;
    std::optional<InsertionFailureReason> failureReason;
};
