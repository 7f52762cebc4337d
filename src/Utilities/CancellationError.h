#pragma once

#include "Utilities/KestavineError.h"

#include <QString>

// Work that was cancelled cooperatively.
class CancellationError : public KestavineError {
public:
    QString errorDescription() const override;
};
