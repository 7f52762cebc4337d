// Arbitrary bytes as the session record the secure store hands back at start (or the older
// record of the defaults store): a record is read whole or not at all, the user it shows is
// the record's, and what the service would write back reads as the same record.
#include "FuzzSupport.h"

#include "Services/Account/StoredAuthSession.h"
#include "Utilities/ReferenceDate.h"

using FuzzSupport::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto session = StoredAuthSession::fromJsonBytes(FuzzSupport::bytes(data, size));
    if (!session) return 0;
    require(session->expiresAt.isValid());
    // The restore compares the expiry with the clock: any stored date must compare.
    (void)(session->expiresAt > QDateTime::currentDateTimeUtc().addSecs(300));
    const KestavineUserSession user = session->user();
    require(user.uid == session->uid && user.email == session->email && user.displayName == session->displayName);
    if (user.photoURL) require(user.photoURL->isValid() && session->photoURLString);
    const auto again = StoredAuthSession::fromJsonBytes(session->toJsonBytes());
    require(again && again->uid == session->uid && again->firebaseIDToken == session->firebaseIDToken &&
            again->refreshToken == session->refreshToken && again->email == session->email &&
            again->displayName == session->displayName && again->photoURLString == session->photoURLString);
    // Milliseconds survive the round trip over any date a person may meet.
    if (std::abs(ReferenceDate::secondsSinceEpoch(session->expiresAt)) < 1.0e11)
        require(again->expiresAt == session->expiresAt);
    return 0;
}
