/*
 * Gives each kind of failed Firestore operation its text: the server's own message for an apiError
 * and a fixed sentence for the others.
 */
#include "Services/Library/FirestoreRESTError.h"

QString FirestoreRESTError::errorDescription() const {
    switch (m_kind) {
    case Kind::apiError:
        return m_message;
    case Kind::invalidURL:
        return QStringLiteral("Kestavine couldn't build the Firestore request URL.");
    case Kind::invalidResponse:
        return QStringLiteral("Kestavine received an invalid Firestore response.");
    case Kind::invalidPayload:
        return QStringLiteral("Kestavine couldn't decode the Firestore response.");
    // Leaves the switch for the return below, which gives the function a result on every path.
    case Kind::notSignedIn:
        break;
    }
    return QStringLiteral("Sign in before creating or sharing prompts, skills, or categories.");
}
