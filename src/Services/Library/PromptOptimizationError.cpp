/*
 * Turns the kind of a failed optimization into the sentence its reader sees, passing the stored
 * message through unchanged for apiError alone.
 */
#include "Services/Library/PromptOptimizationError.h"

QString PromptOptimizationError::errorDescription() const {
    switch (m_kind) {
    case Kind::apiError:
        return m_message;
    case Kind::emptyPrompt:
        return QStringLiteral("Write prompt text before optimizing.");
    case Kind::invalidURL:
        return QStringLiteral("Kestavine couldn't build the AI optimization request.");
    case Kind::invalidResponse:
        return QStringLiteral("Kestavine received an invalid AI optimization response.");
    case Kind::invalidPayload:
        return QStringLiteral("Kestavine couldn't decode the AI optimization response.");
    // Leaves the switch for the shared return below; with no default label, compilers can warn
    // when a new Kind is left unhandled.
    case Kind::missingOptimizedText:
        break;
    }
    return QStringLiteral("AI optimization did not return prompt text.");
}
