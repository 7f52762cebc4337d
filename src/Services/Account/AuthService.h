#pragma once

#include "Models/Endpoints.h"
#include "Models/KestavineUserSession.h"
#include "Protocols/AccountProviding.h"
#include "Protocols/IDTokenProvider.h"
#include "Services/Account/AuthError.h"
#include "Services/Account/GoogleTokenResponse.h"
#include "Services/Account/StoredAuthSession.h"
#include "System/SecureStore.h"
#include "System/WebAuthenticationSessionFactory.h"
#include "Utilities/Clock.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWindow>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class UserDefaults;

// The account of the signed-in user: Google sign-in with PKCE in the browser, the Firebase
// session kept in the secure store, restored at start-up and refreshed before it expires, and
// the bearer token for every other cloud call. Main thread only.
class AuthService final : public ObservableObject, public IDTokenProvider, public AccountProviding {
    Q_OBJECT
public:
    // The cloud client settings the service needs (from AppConfiguration).
    struct Configuration {
        QString apiKey;
        QString clientID;
        QString reversedClientID;
        bool isConfigured = false;  // FirebaseRuntimeConfiguration::isConfigured
        Endpoints endpoints = Endpoints::publicGoogle();
    };

    struct Dependencies {
        std::shared_ptr<SecureStore> secureStore;
        UserDefaults* defaults = nullptr;  // where an older session record may still be
        std::shared_ptr<WebAuthenticationSessionFactory> webAuthentication;
        std::shared_ptr<Clock> clock;
        QNetworkAccessManager* network = nullptr;  // default: one of the service's own
    };

    AuthService(Configuration configuration, Dependencies dependencies, QObject* parent = nullptr);
    ~AuthService() override;

    Published<std::optional<KestavineUserSession>> currentUser{this};
    Published<bool> isAuthenticating{this, false};
    Published<std::optional<QString>> authErrorMessage{this};

    const Configuration& configuration() const { return m_configuration; }
    inline static const QString storageKey = QStringLiteral("kestavine.oauthSession");

    Published<std::optional<KestavineUserSession>>& signedInUser() override { return currentUser; }
    bool isSigningIn() const override { return isAuthenticating(); }
    std::optional<QString> signInErrorMessage() const override { return authErrorMessage(); }
    ObservableObject* announcer() override { return this; }
    QCoro::Task<> signIn(QWindow* presentingWindow) override;
    void signOut() override;
    void start() override;
    QCoro::Task<> restorePreviousSignInIfNeeded();
    QCoro::Task<QString> validFirebaseIDToken() override;

    // Flow pieces.
    static QString randomURLSafeString(int length);
    static QString codeChallenge(const QString& codeVerifier);
    std::optional<QUrl> makeAuthorizationURL(const QString& state, const QString& codeChallenge,
                                             const QString& redirectURI) const;
    // The authorization code of a callback, or throws the AuthError that rejects it.
    static QString authorizationCode(const QString& callbackURL, const QString& expectedState);
    QString redirectURI() const { return m_configuration.reversedClientID + QStringLiteral(":/oauthredirect"); }

    // Request plumbing.
    static QString formEncodedQuery(const QMap<QString, QString>& fields);
    static AuthError decodeErrorResponse(const QByteArray& body, int statusCode);
    static QString formatAuthError(std::exception_ptr error);
    // A lifetime text of the identity service in seconds; 3600 when it is not a finite number.
    static double lifetimeSeconds(const QString& expiresIn);

    // The stored session.
    QCoro::Task<std::optional<StoredAuthSession>> loadStoredSession();
    // Throws AuthError::keyringWriteFailed when the secure store refused the record.
    QCoro::Task<> persist(StoredAuthSession session);
    QCoro::Task<> removeStoredSession();

    QCoro::Task<GoogleTokenResponse> exchangeAuthorizationCodeForGoogleTokens(QString code, QString codeVerifier,
                                                                             QString redirectURI);
    QCoro::Task<StoredAuthSession> exchangeGoogleTokenForFirebaseSession(QString googleIDToken);
    QCoro::Task<StoredAuthSession> refreshFirebaseSession(StoredAuthSession session);

private:
    struct PendingAuthorization;
    struct RefreshFlight;

    QCoro::Task<GoogleTokenResponse> authorizeWithGoogle();
    static WebAuthenticationSession::Completion makeAuthenticationCompletionHandler(
        QPointer<AuthService> service, std::shared_ptr<PendingAuthorization> pending, QString state,
        QString codeVerifier, QString redirectURI);
    QCoro::Task<StoredAuthSession> refreshOnce(const StoredAuthSession& session);
    QCoro::Task<> runRefresh(std::shared_ptr<RefreshFlight> flight, StoredAuthSession session);
    template <typename T>
    QCoro::Task<T> performRequest(QNetworkRequest request, QByteArray body,
                                  std::function<std::optional<T>(const QJsonObject&)> decode);
    QNetworkRequest makeRequest(const QUrl& url, const QByteArray& contentType) const;
    void publishCurrentUserIfNeeded(const std::optional<KestavineUserSession>& user);

    Configuration m_configuration;
    Dependencies m_deps;
    QNetworkAccessManager* m_network = nullptr;
    std::shared_ptr<WebAuthenticationSession> m_webAuthenticationSession;
    QPointer<QWindow> m_presentingWindow;
    std::shared_ptr<RefreshFlight> m_refresh;
    // Advanced by sign-out and by a completed sign-in: work started under an older value is stale.
    quint64 m_sessionGeneration = 0;
};
