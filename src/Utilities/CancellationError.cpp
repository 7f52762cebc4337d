/*
 * Gives cancelled work one fixed sentence as its user-facing text.
 */
#include "Utilities/CancellationError.h"

QString CancellationError::errorDescription() const {
    return QStringLiteral("The operation was cancelled.");
}
