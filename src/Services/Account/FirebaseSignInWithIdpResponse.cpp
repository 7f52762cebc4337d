/*
 * Turns a sign-in answer into a struct, or into nullopt as soon as one member is refused, so
 * callers never see a partly filled result.
 */
#include "Services/Account/FirebaseSignInWithIdpResponse.h"

#include "Services/Account/AuthJsonFields.h"

std::optional<FirebaseSignInWithIdpResponse> FirebaseSignInWithIdpResponse::fromJson(const QJsonObject& o) {
    using namespace AuthJsonFields;
    FirebaseSignInWithIdpResponse r;
    // The profile members are in the same chain as the tokens: a false from optionalString rejects
    // the whole answer too.
    if (!requiredString(o, QStringLiteral("idToken"), r.idToken) ||
        !requiredString(o, QStringLiteral("refreshToken"), r.refreshToken) ||
        !requiredString(o, QStringLiteral("expiresIn"), r.expiresIn) ||
        !requiredString(o, QStringLiteral("localId"), r.localID) || !optionalString(o, QStringLiteral("email"), r.email) ||
        !optionalString(o, QStringLiteral("displayName"), r.displayName) ||
        !optionalString(o, QStringLiteral("photoUrl"), r.photoURL))
        return std::nullopt;
    return r;
}
