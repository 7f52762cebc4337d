/*
 * Wires a real AuthService to a stub token endpoint, a fake web sheet, a fake secure store and the
 * Authentication emulator. signIn() drives one whole sign-in through them, after which stored(),
 * setStored() and makeDue() read or alter the saved session behind the service's back. Passing one
 * session's store to a second session lets the second start from what the first saved.
 */
#pragma once

#include "Services/Account/AuthService.h"
#include "Services/Account/StoredAuthSession.h"
#include "Services/Local/UserDefaults.h"
#include "support/AuthTestSupport.h"
#include "support/AwaitTask.h"
#include "support/FakeSecureStore.h"
#include "support/FakeWebAuthentication.h"
#include "support/PathStubHTTPServer.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QWindow>

#include <memory>
#include <optional>

// The real account service against the Authentication emulator: Google's token endpoint is a
// stub, the web sheet is completed by hand, the session is kept in a fake secure store (shared
// between two sessions to play a later launch).
struct EmulatorSession {
    static inline const QString scheme = QStringLiteral("com.googleusercontent.apps.123-abc");

    PathStubHTTPServer google;  // stands in for Google's token endpoint only
    std::shared_ptr<FakeSecureStore> store;
    std::shared_ptr<FakeWebAuthenticationFactory> web = std::make_shared<FakeWebAuthenticationFactory>();
    // Declared before the service, which gets its address: members are destroyed in reverse order,
    // so the service reference here is dropped first.
    UserDefaults defaults{TestSupport::freshDirectory() + QStringLiteral("/defaults.json")};
    std::shared_ptr<AuthService> service;
    QWindow window;

    // A given secureToken address replaces the emulator's token refresh endpoint, while the
    // identity endpoint stays on the emulator.
    explicit EmulatorSession(std::shared_ptr<FakeSecureStore> sharedStore = std::make_shared<FakeSecureStore>(),
                             std::optional<QUrl> secureToken = std::nullopt)
        : store(std::move(sharedStore)) {
        AuthService::Configuration c;
        c.apiKey = QStringLiteral("fake-api-key");
        c.clientID = QStringLiteral("123-abc.apps.googleusercontent.com");
        c.reversedClientID = scheme;
        c.isConfigured = true;
        c.endpoints.authorization = google.baseURL();
        c.endpoints.token = google.baseURL();
        c.endpoints.identity = AuthTestSupport::emulatorBase(QStringLiteral("/identitytoolkit.googleapis.com"));
        c.endpoints.secureToken = secureToken.value_or(AuthTestSupport::emulatorBase(QStringLiteral("/securetoken.googleapis.com")));
        AuthService::Dependencies d;
        d.secureStore = store;
        d.defaults = &defaults;
        d.webAuthentication = web;
        service = std::make_shared<AuthService>(c, d);
    }

    void signIn(const QString& subject, const QString& email, const QString& name = QStringLiteral("Grace Hopper")) {
        const QString idToken = AuthTestSupport::unsignedGoogleIDToken(subject, email, name);
        // The answer is queued before the sign-in starts, so it is ready when the service
        // exchanges the code.
        google.enqueueJson(QStringLiteral("/token"), QJsonDocument(QJsonObject{{"access_token", "ya29.x"}, {"id_token", idToken}}).toJson());
        auto task = service->signIn(&window);
        // Relies on service->signIn() having opened its web sheet by the time it returns, since
        // last() is read with no event loop turn between. The redirect repeats that sheet's own
        // state, so it matches the request in progress.
        web->last()->complete(scheme + ":/oauthredirect?state=" + web->last()->state() + "&code=c");
        TestSupport::await(std::move(task));
    }
    // Call only once a session is stored: the parsed result is dereferenced without a check.
    StoredAuthSession stored() const { return *StoredAuthSession::fromJsonBytes(store->items.value(AuthService::storageKey)); }
    void setStored(const StoredAuthSession& s) { store->items.insert(AuthService::storageKey, s.toJsonBytes()); }
    // Leaves the session 30 seconds before expiry rather than already expired. Only the store is
    // rewritten; nothing here tells a running service.
    void makeDue() {
        auto s = stored();
        s.expiresAt = QDateTime::currentDateTimeUtc().addSecs(30);
        setStored(s);
    }
    QString token() { return AuthTestSupport::tokenOrError(*service); }
};
