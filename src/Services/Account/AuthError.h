#pragma once

#include "Utilities/KestavineError.h"

#include <QString>

// Failures of Google sign-in and of the Firebase session. Payload-free cases have a fixed text;
// the others show the message they carry.
class AuthError : public KestavineError {
public:
    enum class Kind {
        oauthCallbackError,
        apiError,
        invalidAuthorizationURL,
        invalidTokenExchangeURL,
        invalidFirebaseExchangeURL,
        invalidRefreshURL,
        invalidCallbackURL,
        missingCallbackURL,
        missingAuthorizationCode,
        stateMismatch,
        failedToStartWebAuthenticationSession,
        sessionUnavailable,
        invalidServerResponse,
        unexpectedResponse,
        notSignedIn,
        keyringWriteFailed,
    };

    explicit AuthError(Kind kind) : m_kind(kind) {}

    static AuthError oauthCallbackError(QString text);
    // `httpStatus` and `fromErrorEnvelope` tell a definitive rejection apart from a passing fault.
    static AuthError apiError(QString code, QString description, int httpStatus = 0, bool fromErrorEnvelope = false);
    static AuthError keyringWriteFailed(QString storeError);

    Kind kind() const { return m_kind; }
    QString code() const { return m_code; }
    QString payload() const { return m_text; }
    int httpStatus() const { return m_httpStatus; }

    // The identity service refused the request for good (HTTP 400 with an error message), so a
    // stored session it concerns can never work again.
    bool isDefinitiveRejection() const;

    QString errorDescription() const override;

private:
    Kind m_kind;
    QString m_code;
    QString m_text;
    int m_httpStatus = 0;
    bool m_fromEnvelope = false;
};
