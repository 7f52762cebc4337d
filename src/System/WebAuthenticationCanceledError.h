#pragma once

#include "Utilities/KestavineError.h"

#include <QString>

// The user closed or abandoned the sign-in page (or it was cancelled for them).
class WebAuthenticationCanceledError : public KestavineError {
public:
    QString errorDescription() const override { return QStringLiteral("The sign-in was canceled."); }
};
