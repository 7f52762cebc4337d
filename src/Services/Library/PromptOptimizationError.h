/*
 * Gives each way an optimization can fail its own kind, so callers can branch on kind() or show
 * errorDescription(). Errors are built through the static factories, which pair a kind with its
 * message. Only apiError takes text from its caller; the other kinds get fixed wording in the
 * description.
 */
#pragma once

#include "Utilities/KestavineError.h"

// A failed prompt optimization.
class PromptOptimizationError : public KestavineError {
public:
    enum class Kind { apiError, emptyPrompt, invalidURL, invalidResponse, invalidPayload, missingOptimizedText };

    static PromptOptimizationError apiError(QString message) { return PromptOptimizationError(Kind::apiError, std::move(message)); }
    static PromptOptimizationError emptyPrompt() { return PromptOptimizationError(Kind::emptyPrompt); }
    static PromptOptimizationError invalidURL() { return PromptOptimizationError(Kind::invalidURL); }
    static PromptOptimizationError invalidResponse() { return PromptOptimizationError(Kind::invalidResponse); }
    static PromptOptimizationError invalidPayload() { return PromptOptimizationError(Kind::invalidPayload); }
    static PromptOptimizationError missingOptimizedText() { return PromptOptimizationError(Kind::missingOptimizedText); }

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QString errorDescription() const override;

private:
    // Private, so a message can't be attached to a kind whose description would ignore it;
    // message() is empty for those kinds.
    explicit PromptOptimizationError(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};
