#pragma once

#include <QCoroTask>
#include <QString>

// What the library store and the optimization client need of the account service: a valid
// Firebase ID token for the signed-in user, refreshed when needed. Throws a KestavineError
// (for example AuthError::notSignedIn) when there is none.
class IDTokenProvider {
public:
    virtual ~IDTokenProvider() = default;
    virtual QCoro::Task<QString> validFirebaseIDToken() = 0;
};
