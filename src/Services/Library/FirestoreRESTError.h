/*
 * Describes a failed Firestore operation as a kind and a message. Errors are made through the
 * static factories, since the constructor is private; only apiError() takes a message, so it is
 * empty for the other kinds. Callers branch on kind() and show errorDescription().
 */
#pragma once

#include "Utilities/KestavineError.h"

// A failed Firestore operation.
class FirestoreRESTError : public KestavineError {
public:
    // In the REST client, invalidURL is thrown before a request is sent and invalidResponse when
    // no HTTP answer came.
    enum class Kind { apiError, invalidURL, invalidResponse, invalidPayload, notSignedIn };

    static FirestoreRESTError apiError(QString message) { return FirestoreRESTError(Kind::apiError, std::move(message)); }
    static FirestoreRESTError invalidURL() { return FirestoreRESTError(Kind::invalidURL); }
    static FirestoreRESTError invalidResponse() { return FirestoreRESTError(Kind::invalidResponse); }
    static FirestoreRESTError invalidPayload() { return FirestoreRESTError(Kind::invalidPayload); }
    static FirestoreRESTError notSignedIn() { return FirestoreRESTError(Kind::notSignedIn); }

    Kind kind() const { return m_kind; }
    // The server's message of an apiError.
    QString message() const { return m_message; }
    QString errorDescription() const override;

private:
    explicit FirestoreRESTError(Kind kind, QString message = {}) : m_kind(kind), m_message(std::move(message)) {}

    Kind m_kind;
    QString m_message;
};
