#pragma once

#include "Utilities/KestavineError.h"

#include <QString>

// The sign-in page could not be shown after all: the browser the desktop was asked to start
// reported that it could not (no browser installed, for instance).
class WebAuthenticationStartError : public KestavineError {
public:
    QString errorDescription() const override { return QStringLiteral("The browser couldn't show the sign-in page."); }
};
