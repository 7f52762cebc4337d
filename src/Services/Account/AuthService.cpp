/*
 * Signs the user in with Google in a browser session, trades the result for a Firebase session,
 * keeps that session in the secure store and hands out ID tokens, refreshing them when they are
 * close to expiry. Sign-in runs from authorization URL to callback, code, Google tokens, Firebase
 * session, store and published user. Coroutines wait for one another through shared records
 * holding a done flag, a result and a signal. m_sessionGeneration ties them together: it grows on
 * sign-out and on a completed sign-in, and work that remembered an older number drops its result.
 * After a wait, code checks that the service still exists before it touches members.
 */
#include "Services/Account/AuthService.h"

#include "Services/Account/FirebaseRefreshResponse.h"
#include "Services/Account/FirebaseSignInWithIdpRequest.h"
#include "Services/Account/FirebaseSignInWithIdpResponse.h"
#include "Services/Local/UserDefaults.h"
#include "System/WebAuthenticationCanceledError.h"
#include "Utilities/HTTPExchange.h"
#include "Utilities/MainTask.h"
#include "Utilities/RandomText.h"
#include "Utilities/ReferenceDate.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace {
// A stored token with this little time left is treated as expired, so it does not run out on its
// way to a server. At 12:00:00 one that expires at 12:02:00 is refreshed, and one that expires at
// 12:02:01 is still handed out.
constexpr qint64 refreshMarginSeconds = 120;
// The lifetime of a session whose answer gave none that reads.
constexpr qint64 fallbackLifetimeSeconds = 3600;
const QString googleProviderID = QStringLiteral("google.com");
const QString loopbackRequestURI = QStringLiteral("http://localhost");

// Tests one UTF-8 byte, not a character. Bytes from 0x80 up match neither test and get escaped,
// and so does "%", which keeps the encoding reversible.
bool isKeptInQueryValue(uchar c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // The URL query characters without "&", "+", "=" and "?", which a form value must not carry raw.
    return QByteArrayView("-._~!$'()*,;:@/").contains(static_cast<char>(c));
}

// Escapes the UTF-8 bytes one by one, so a space becomes "%20" and "é", two bytes, becomes
// "%C3%A9".
QString percentEncodeQueryValue(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char ch : text.toUtf8()) {
        const auto c = static_cast<uchar>(ch);
        if (isKeptInQueryValue(c)) {
            out += QLatin1Char(static_cast<char>(c));
        } else {
            out += QLatin1Char('%');
            // The high four bits pick the first digit and the low four the second: "+" is 0x2B, so
            // 2 and 11 give "%2B".
            out += QLatin1Char(hex[c >> 4]);
            out += QLatin1Char(hex[c & 0xF]);
        }
    }
    return out;
}

// An exception_ptr can be examined only by rethrowing it. Null and exceptions of other types count
// as not definitive, so a network or keyring failure does not cost the user the session.
bool isDefinitiveRejection(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AuthError& e) {
        return e.isDefinitiveRejection();
    } catch (...) {
    }
    return false;
}

// "<base><path>?key=<apiKey>" with the key exactly as configured, or none.
std::optional<QUrl> urlWithKey(const QUrl& base, const QString& path, const QString& apiKey) {
    // QUrl accepts relative addresses such as "localhost" as valid, so scheme and host are tested
    // separately.
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty()) return std::nullopt;
    QUrl url = Endpoints::url(base, path);
    const QString query = QStringLiteral("key=") + apiKey;
    url.setQuery(query, QUrl::StrictMode);
    // Reading the query back shows whether QUrl took the key unchanged. A key it rejects or
    // rewrites gives no URL, and the callers then throw their own invalid-URL error before
    // anything is sent.
    if (!url.isValid() || url.query(QUrl::FullyEncoded) != query) return std::nullopt;
    return url;
}
} // namespace

// A one-shot signal that wakes a task waiting for a result produced elsewhere.
class AuthCompletionSignal : public QObject {
    Q_OBJECT
public:
    // Carries no data: a waiter reads the result from the record that owns the signal, so the
    // record must be filled in before this fires.
    Q_SIGNAL void fired();
};

// Shared by authorizeWithGoogle(), which waits on it, and the completion handler, which resolves
// it. The browser session is held weakly because its completion owns this record, and a strong
// pointer back could keep both alive.
struct AuthService::PendingAuthorization {
    AuthCompletionSignal signal;
    bool done = false;
    std::optional<GoogleTokenResponse> tokens;
    std::exception_ptr error;
    std::weak_ptr<WebAuthenticationSession> session;

    // A call must bring either tokens or a failure: the waiter rethrows a failure if there is one
    // and otherwise dereferences the tokens unchecked.
    void resolve(std::optional<GoogleTokenResponse> result, std::exception_ptr failure) {
        if (done) return;  // the flow resumes exactly once
        done = true;
        tokens = std::move(result);
        error = std::move(failure);
        // Comes last because emitting may resume the waiter at once, and it reads the fields set
        // above.
        Q_EMIT signal.fired();
    }
};

// One refresh in progress, shared by its callers. `generation` is the session count at its start,
// and once `done` is set exactly one of `session` and `error` is filled.
struct AuthService::RefreshFlight {
    AuthCompletionSignal signal;
    bool done = false;
    quint64 generation = 0;
    std::optional<StoredAuthSession> session;
    std::exception_ptr error;
};

AuthService::AuthService(Configuration configuration, Dependencies dependencies, QObject* parent)
    : ObservableObject(parent), m_configuration(std::move(configuration)), m_deps(std::move(dependencies)) {
    if (!m_deps.clock) m_deps.clock = Clock::system();
    m_network = m_deps.network;
    // A manager made here is a child of the service and is destroyed with it; an injected one is
    // used without being adopted.
    if (!m_network) m_network = new QNetworkAccessManager(this);
}

AuthService::~AuthService() = default;

// MARK: Flow pieces

QString AuthService::randomURLSafeString(int length) {
    // These 66 characters are all unreserved in URLs, so percent-encoding leaves them as they are,
    // and PKCE allows them in a code verifier.
    return RandomText::make(QLatin1StringView("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~"), length);
}

// PKCE's S256 method: the 32-byte digest gives 44 base64 characters, the last one "=", so 43
// remain. The verifier itself is sent later, with the code, and the server repeats this
// calculation to match the two requests.
QString AuthService::codeChallenge(const QString& codeVerifier) {
    const QByteArray digest = QCryptographicHash::hash(codeVerifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QUrl> AuthService::makeAuthorizationURL(const QString& state, const QString& challenge,
                                                      const QString& redirect) const {
    const QUrl base = m_configuration.endpoints.authorization;
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty()) return std::nullopt;
    QUrl url = Endpoints::url(base, QStringLiteral("/o/oauth2/v2/auth"));
    const std::pair<QString, QString> items[] = {
        {QStringLiteral("client_id"), m_configuration.clientID},
        {QStringLiteral("redirect_uri"), redirect},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), QStringLiteral("openid email profile")},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), challenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("include_granted_scopes"), QStringLiteral("true")},
        {QStringLiteral("prompt"), QStringLiteral("select_account")},
    };
    // Names and values are encoded before joining, so an "&" or "=" inside a value cannot split
    // the query. The scope goes out as "openid%20email%20profile".
    QStringList query;
    for (const auto& [name, value] : items) query << percentEncodeQueryValue(name) + QLatin1Char('=') + percentEncodeQueryValue(value);
    url.setQuery(query.join(QLatin1Char('&')), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

// Throws unless the callback yields a usable code. A reported provider error is looked at before
// the state, so a refused consent shows its own text instead of a state mismatch.
QString AuthService::authorizationCode(const QString& callbackURL, const QString& expectedState) {
    const QUrl url(callbackURL, QUrl::StrictMode);
    if (callbackURL.isEmpty() || !url.isValid()) throw AuthError(AuthError::Kind::invalidCallbackURL);
    // Parsed by hand: an item without "=" carries no value and is left out, and values are read
    // fully decoded.
    QHash<QString, QString> items;
    // Holds decoded names, including those without "=". Thus "c%6Fde=1&code=2" and "code&code=2"
    // both count as repeats, while the empty items of "a=1&&&b=2" are let through.
    QSet<QString> seen;
    if (url.hasQuery()) {
        for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QString name = QUrl::fromPercentEncoding((eq < 0 ? item : item.left(eq)).toUtf8());
            // A repeated parameter leaves it open which value the server meant: refuse it.
            if (!item.isEmpty() && seen.contains(name)) throw AuthError(AuthError::Kind::invalidCallbackURL);
            seen.insert(name);
            if (eq < 0) continue;
            // Splits at the first "=" only, so "code=a=b" gives the value "a=b". A "+" stays a
            // plus sign.
            items.insert(name, QUrl::fromPercentEncoding(item.mid(eq + 1).toUtf8()));
        }
    }
    // The description is preferred because it is written for people, whereas "error" holds a short
    // code such as "access_denied".
    if (items.contains(QStringLiteral("error_description")))
        throw AuthError::oauthCallbackError(items.value(QStringLiteral("error_description")));
    if (items.contains(QStringLiteral("error"))) throw AuthError::oauthCallbackError(items.value(QStringLiteral("error")));
    // A missing item reads as a null string, which Qt treats as equal to an empty one, so presence
    // is tested as well as the value.
    if (!items.contains(QStringLiteral("state")) || items.value(QStringLiteral("state")) != expectedState)
        throw AuthError(AuthError::Kind::stateMismatch);
    const QString code = items.value(QStringLiteral("code"));
    if (code.isEmpty()) throw AuthError(AuthError::Kind::missingAuthorizationCode);
    return code;
}

// MARK: Request plumbing

QString AuthService::formEncodedQuery(const QMap<QString, QString>& fields) {
    // The map is ordered by raw key, which can differ from the order of the finished pairs: "a"
    // comes before "a-b", but "a-b=1" comes before "a=1" since "-" is 0x2D and "=" is 0x3D.
    QStringList pairs;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pairs << percentEncodeQueryValue(it.key()) + QLatin1Char('=') + percentEncodeQueryValue(it.value());
    // After encoding every pair is ASCII, so this is code-point order.
    std::sort(pairs.begin(), pairs.end());
    return pairs.join(QLatin1Char('&'));
}

// Accepts two shapes of failure. {"error":{"message":"INVALID_ID_TOKEN"}} yields that text as both
// code and description, marked as an envelope. Anything else, such as {"error":"invalid_grant"}
// with status 400, becomes code "HTTP_400" with the raw body as its text and cannot count as
// definitive.
AuthError AuthService::decodeErrorResponse(const QByteArray& body, int statusCode) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject()) {
        const QJsonValue error = doc.object().value(QStringLiteral("error"));
        const QJsonValue message = error.toObject().value(QStringLiteral("message"));
        if (error.isObject() && message.isString())
            return AuthError::apiError(message.toString(), message.toString(), statusCode, true);
    }
    const QString code = QStringLiteral("HTTP_") + QString::number(statusCode);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion to QString does the decoding, so hasError() means
    // something only after this line.
    const QString text = decoder.decode(body);
    if (!decoder.hasError() && !text.isEmpty()) return AuthError::apiError(code, text, statusCode, false);
    return AuthError::apiError(code, QStringLiteral("The server returned an unexpected response."), statusCode, false);
}

// The first matching handler wins, so AuthError has to stand before its base KestavineError. A
// null pointer, an unknown exception and a blank description from the later handlers end in the
// general sentence.
QString AuthService::formatAuthError(std::exception_ptr error) {
    QString description;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const AuthError& e) {
        return e.errorDescription();
    } catch (const WebAuthenticationCanceledError&) {
        return QStringLiteral("Google sign-in was canceled.");
    } catch (const KestavineError& e) {
        description = e.errorDescription().trimmed();
    } catch (const std::exception& e) {
        description = QString::fromUtf8(e.what()).trimmed();
    } catch (...) {
    }
    return description.isEmpty() ? QStringLiteral("Kestavine couldn't complete Google sign-in.") : description;
}

// Reads the lifetime that the servers send as text: "3600" gives 3600 and "1.5e3" gives 1500,
// while "soon" or an empty text gives the fallback. A negative number is accepted and yields a
// session that has already expired.
double AuthService::lifetimeSeconds(const QString& expiresIn) {
    // The whole text must be the number: no white space, no "inf" or "nan".
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(expiresIn).hasMatch()) return fallbackLifetimeSeconds;
    bool ok = false;
    const double seconds = expiresIn.toDouble(&ok);
    // "1e999" has the form of a number but overflows a double, so it too ends in the fallback.
    return ok && std::isfinite(seconds) ? seconds : fallbackLifetimeSeconds;
}

QNetworkRequest AuthService::makeRequest(const QUrl& url, const QByteArray& contentType) const {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return request;
}

// Posts a body and decodes the JSON object that comes back. Parameters are taken by value because
// they must live in the coroutine across the wait, and no data member is read after it. Failures
// surface as AuthError: no answer, a status outside 200 to 299, or an answer that `decode` turns
// down.
template <typename T>
QCoro::Task<T> AuthService::performRequest(QNetworkRequest request, QByteArray body,
                                           std::function<std::optional<T>(const QJsonObject&)> decode) {
    const std::optional<HTTPExchange::Answer> answer =
        co_await HTTPExchange::send(*m_network, std::move(request), "POST", std::move(body), HTTPExchange::transferTimeout);
    if (!answer) throw AuthError(AuthError::Kind::invalidServerResponse);
    const QByteArray& data = answer->body;
    const int code = answer->statusCode;
    // Tested before parsing, so that an error body reaches decodeErrorResponse() even when it is
    // not JSON.
    if (code < 200 || code > 299) throw decodeErrorResponse(data, code);
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) throw AuthError(AuthError::Kind::unexpectedResponse);
    std::optional<T> decoded = decode(doc.object());
    if (!decoded) throw AuthError(AuthError::Kind::unexpectedResponse);
    co_return std::move(*decoded);
}

// MARK: Token exchanges

QCoro::Task<GoogleTokenResponse> AuthService::exchangeAuthorizationCodeForGoogleTokens(QString code, QString codeVerifier,
                                                                                      QString redirect) {
    const QUrl base = m_configuration.endpoints.token;
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        throw AuthError(AuthError::Kind::invalidTokenExchangeURL);
    const QUrl url = Endpoints::url(base, QStringLiteral("/token"));
    if (!url.isValid()) throw AuthError(AuthError::Kind::invalidTokenExchangeURL);
    // The verifier proves that this client began the flow, since the authorization request carried
    // only its hash. The redirect must be the same one that request named, or the server refuses
    // the code.
    const QString body = formEncodedQuery({{QStringLiteral("client_id"), m_configuration.clientID},
                                           {QStringLiteral("code"), code},
                                           {QStringLiteral("code_verifier"), codeVerifier},
                                           {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                                           {QStringLiteral("redirect_uri"), redirect}});
    co_return co_await performRequest<GoogleTokenResponse>(makeRequest(url, "application/x-www-form-urlencoded"),
                                                           body.toUtf8(), &GoogleTokenResponse::fromJson);
}

namespace {
// Turns a lifetime into a point in time. A finite but enormous lifetime can pass lifetimeSeconds()
// and still give no date, and then the session is taken to last the fallback 3600 seconds.
QDateTime expiryFrom(const QDateTime& now, const QString& expiresIn) {
    if (auto date = ReferenceDate::fromSeconds(ReferenceDate::secondsSinceEpoch(now) + AuthService::lifetimeSeconds(expiresIn)))
        return *date;
    return now.addSecs(fallbackLifetimeSeconds);
}
} // namespace

QCoro::Task<StoredAuthSession> AuthService::exchangeGoogleTokenForFirebaseSession(QString googleIDToken) {
    const auto url = urlWithKey(m_configuration.endpoints.identity, QStringLiteral("/v1/accounts:signInWithIdp"),
                                m_configuration.apiKey);
    if (!url) throw AuthError(AuthError::Kind::invalidFirebaseExchangeURL);
    FirebaseSignInWithIdpRequest request;
    // This form-encoded text, "id_token=...&providerId=google.com", travels as one string field
    // inside the JSON body.
    request.postBody = formEncodedQuery({{QStringLiteral("id_token"), googleIDToken}, {QStringLiteral("providerId"), googleProviderID}});
    request.requestURI = loopbackRequestURI;
    const QByteArray body = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
    // Copied before the wait, so the expiry can be worked out without touching the service
    // afterwards.
    auto clock = m_deps.clock;
    const FirebaseSignInWithIdpResponse answer = co_await performRequest<FirebaseSignInWithIdpResponse>(
        makeRequest(*url, "application/json"), body, &FirebaseSignInWithIdpResponse::fromJson);
    StoredAuthSession session;
    session.uid = answer.localID;
    session.email = answer.email;
    session.displayName = answer.displayName;
    session.photoURLString = answer.photoURL;
    session.firebaseIDToken = answer.idToken;
    session.refreshToken = answer.refreshToken;
    // The clock is read after the answer has arrived, so the lifetime counts from receipt and not
    // from the moment of sending.
    session.expiresAt = expiryFrom(clock->now(), answer.expiresIn);
    co_return session;
}

QCoro::Task<StoredAuthSession> AuthService::refreshFirebaseSession(StoredAuthSession session) {
    const auto url = urlWithKey(m_configuration.endpoints.secureToken, QStringLiteral("/v1/token"), m_configuration.apiKey);
    if (!url) throw AuthError(AuthError::Kind::invalidRefreshURL);
    const QString body = formEncodedQuery(
        {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}, {QStringLiteral("refresh_token"), session.refreshToken}});
    auto clock = m_deps.clock;
    const FirebaseRefreshResponse answer = co_await performRequest<FirebaseRefreshResponse>(
        makeRequest(*url, "application/x-www-form-urlencoded"), body.toUtf8(), &FirebaseRefreshResponse::fromJson);
    // Starts from the old session because email, display name and photo are not taken from the
    // refresh answer. The refresh token is replaced too, so the result has to be stored or the
    // next refresh would use the old one.
    StoredAuthSession renewed = session;
    renewed.uid = answer.userID;
    renewed.firebaseIDToken = answer.idToken;
    renewed.refreshToken = answer.refreshToken;
    renewed.expiresAt = expiryFrom(clock->now(), answer.expiresIn);
    co_return renewed;
}

// MARK: The stored session

QCoro::Task<std::optional<StoredAuthSession>> AuthService::loadStoredSession() {
    auto store = m_deps.secureStore;
    QPointer<AuthService> self(this);
    const SecureStore::ReadResult read = co_await store->read(storageKey);
    // A record that is found but does not parse gives no session, and the defaults store is not
    // consulted.
    if (read.status == SecureStore::ReadResult::Status::found) co_return StoredAuthSession::fromJsonBytes(read.data);
    // A failed read does not prove the secure store empty, so the old record is not moved then: it
    // might overwrite a newer session.
    if (read.status == SecureStore::ReadResult::Status::failed || !self || !m_deps.defaults) co_return std::nullopt;

    // A record an older version kept in the defaults store moves to the secure store once.
    const auto legacy = m_deps.defaults->dataValue(storageKey);
    if (!legacy) co_return std::nullopt;
    auto session = StoredAuthSession::fromJsonBytes(*legacy);
    if (!session) co_return std::nullopt;
    // The old record is removed only after this write succeeds. If it fails, the session is still
    // returned and the move is tried again at the next load.
    const auto writeError = co_await store->write(storageKey, session->toJsonBytes());
    if (!writeError && self && m_deps.defaults) m_deps.defaults->remove(storageKey);
    co_return session;
}

// Throws when the store refuses, so callers do not publish a session as saved that would be gone
// at the next start.
QCoro::Task<> AuthService::persist(StoredAuthSession session) {
    auto store = m_deps.secureStore;
    const auto error = co_await store->write(storageKey, session.toJsonBytes());
    if (error) throw AuthError::keyringWriteFailed(*error);
}

QCoro::Task<> AuthService::removeStoredSession() {
    auto store = m_deps.secureStore;
    // The defaults copy goes first and before any wait. Left behind, it would be moved back into
    // the secure store by the next load and undo the sign-out.
    if (m_deps.defaults && m_deps.defaults->contains(storageKey)) m_deps.defaults->remove(storageKey);
    co_await store->remove(storageKey);
}

// MARK: Account operations

void AuthService::publishCurrentUserIfNeeded(const std::optional<KestavineUserSession>& user) {
    // Skips equal values so that repeated token requests do not assign the property again.
    if (currentUser.get() == user) return;
    currentUser = user;
}

QCoro::Task<> AuthService::signIn(QWindow* presentingWindow) {
    // One sign-in at a time: a second one would race the first for the callback.
    if (isAuthenticating.get()) co_return;
    if (!m_configuration.isConfigured) {
        authErrorMessage = QStringLiteral("Kestavine is missing its Firebase configuration.");
        co_return;
    }
    if (!presentingWindow) {
        authErrorMessage = QStringLiteral("Kestavine could not find a window to present Google sign-in.");
        co_return;
    }
    // Set before the first wait, so that a second call made while this one is suspended returns at
    // the guard above.
    isAuthenticating = true;
    authErrorMessage = std::nullopt;
    m_presentingWindow = presentingWindow;

    QPointer<AuthService> self(this);
    const quint64 generation = m_sessionGeneration;
    std::exception_ptr failure;
    try {
        const GoogleTokenResponse tokens = co_await authorizeWithGoogle();
        if (!self) co_return;
        const StoredAuthSession session = co_await exchangeGoogleTokenForFirebaseSession(tokens.idToken);
        if (!self) co_return;
        // A sign-out while the exchange ran wins: nothing is stored or published.
        if (generation == m_sessionGeneration) {
            co_await persist(session);
            if (!self) co_return;
            if (generation == m_sessionGeneration) {
                // Marks a new session, so that loads and refreshes begun under the previous one
                // discard what they bring back.
                ++m_sessionGeneration;
                currentUser = session.user();
                authErrorMessage = std::nullopt;
            }
        }
    } catch (...) {
        // Kept for later because C++ does not allow co_await inside a catch block, and the
        // clean-up below has to wait for the store.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        co_await removeStoredSession();
        if (!self) co_return;
        currentUser = std::nullopt;
        authErrorMessage = formatAuthError(failure);
    }
    // Reached after success, failure and a sign-out that won, so the next sign-in is not blocked.
    m_presentingWindow = nullptr;
    isAuthenticating = false;
}

// Runs the browser part of sign-in and returns Google's tokens. The state ties the callback to
// this request and the verifier ties the code to it; both are fresh for each attempt and reach the
// completion handler by value.
QCoro::Task<GoogleTokenResponse> AuthService::authorizeWithGoogle() {
    const QString state = randomURLSafeString(32);
    const QString verifier = randomURLSafeString(64);
    const QString challenge = codeChallenge(verifier);
    const QString redirect = redirectURI();
    const auto url = makeAuthorizationURL(state, challenge, redirect);
    if (!url) throw AuthError(AuthError::Kind::invalidAuthorizationURL);

    auto pending = std::make_shared<PendingAuthorization>();
    std::shared_ptr<WebAuthenticationSession> session;
    if (m_deps.webAuthentication)
        session = m_deps.webAuthentication->makeSession(
            *url, m_configuration.reversedClientID,
            makeAuthenticationCompletionHandler(this, pending, state, verifier, redirect));
    pending->session = session;
    // Stored before start(), so that the handler can recognise its own session and signOut() can
    // cancel it.
    m_webAuthenticationSession = session;
    // A null session, whether from a missing dependency or from makeSession(), is reported in the
    // same way as one that fails to start.
    if (!session || !session->start()) {
        m_webAuthenticationSession.reset();
        throw AuthError(AuthError::Kind::failedToStartWebAuthenticationSession);
    }
    // The handler may have finished already. Waiting for a signal that has fired would then last
    // forever, hence the test of `done`.
    if (!pending->done) co_await qCoro(&pending->signal, &AuthCompletionSignal::fired);
    if (pending->error) std::rethrow_exception(pending->error);
    co_return *pending->tokens;
}

// Builds the callback that ends the browser step. It holds the service through a QPointer, so it
// does not keep it alive, and its paths end in resolve(), without which authorizeWithGoogle()
// would stay suspended.
WebAuthenticationSession::Completion AuthService::makeAuthenticationCompletionHandler(
    QPointer<AuthService> service, std::shared_ptr<PendingAuthorization> pending, QString state, QString codeVerifier,
    QString redirect) {
    return [=](std::optional<QString> callbackURL, std::exception_ptr error) {
        // No context object is given, unlike in start(), since the waiter must be resolved even
        // when the service is gone. A lambda coroutine reads its captures from the closure, not
        // from its own frame, so the closure has to outlive the waits inside.
        startMainTask(nullptr, [=]() -> QCoro::Task<> {
            QPointer<AuthService> self = service;
            if (!self) {
                pending->resolve(std::nullopt, std::make_exception_ptr(AuthError(AuthError::Kind::sessionUnavailable)));
                co_return;
            }
            // Clears the member only if it still refers to this handler's session; a later attempt
            // may have put its own there.
            if (self->m_webAuthenticationSession && self->m_webAuthenticationSession == pending->session.lock())
                self->m_webAuthenticationSession.reset();
            if (error) {
                pending->resolve(std::nullopt, error);
                co_return;
            }
            if (!callbackURL) {
                pending->resolve(std::nullopt, std::make_exception_ptr(AuthError(AuthError::Kind::missingCallbackURL)));
                co_return;
            }
            std::optional<GoogleTokenResponse> tokens;
            std::exception_ptr failure;
            try {
                const QString code = authorizationCode(*callbackURL, state);
                tokens = co_await self->exchangeAuthorizationCodeForGoogleTokens(code, codeVerifier, redirect);
            } catch (...) {
                // Catches a bad callback as well as a failed exchange and passes either on to the
                // waiter, which rethrows it.
                failure = std::current_exception();
            }
            pending->resolve(std::move(tokens), failure);
        });
    };
}

// Ends the session for work in progress too. Raising the generation makes a running sign-in or
// refresh drop its result when it resumes, so it cannot publish the user again.
void AuthService::signOut() {
    if (m_webAuthenticationSession) m_webAuthenticationSession->cancel();
    m_webAuthenticationSession.reset();
    ++m_sessionGeneration;
    // Starts at once; the secure store completes it before any later read.
    [[maybe_unused]] auto removal = removeStoredSession();
    currentUser = std::nullopt;
    authErrorMessage = std::nullopt;
}

void AuthService::start() {
    startMainTask(this, [this]() { return restorePreviousSignInIfNeeded(); });
}

// Publishes the stored user at start-up if the token has enough time left, and otherwise tries a
// refresh first. Nothing happens when no session is stored or the generation changed during the
// read.
QCoro::Task<> AuthService::restorePreviousSignInIfNeeded() {
    QPointer<AuthService> self(this);
    const quint64 generation = m_sessionGeneration;
    const auto session = co_await loadStoredSession();
    if (!self || !session || generation != m_sessionGeneration) co_return;
    if (session->expiresAt > m_deps.clock->now().addSecs(refreshMarginSeconds)) {
        publishCurrentUserIfNeeded(session->user());
        co_return;
    }
    std::exception_ptr failure;
    try {
        // On success nothing is left to do here, because runRefresh() has stored the renewed
        // session and published its user.
        co_await refreshOnce(*session);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure || generation != m_sessionGeneration) co_return;
    // The stored session and the published user were already dealt with in runRefresh(), so only
    // the message is missing.
    if (isDefinitiveRejection(failure)) {
        authErrorMessage = formatAuthError(failure);
    } else {
        // Offline or a passing server fault: stay signed in; the next token request retries.
        publishCurrentUserIfNeeded(session->user());
    }
}

// Returns the stored token or a refreshed one, reading the store on each call. It throws
// notSignedIn when no session is stored, and a refresh error goes through to the caller.
QCoro::Task<QString> AuthService::validFirebaseIDToken() {
    QPointer<AuthService> self(this);
    const quint64 generation = m_sessionGeneration;
    const auto session = co_await loadStoredSession();
    if (!self || !session) throw AuthError(AuthError::Kind::notSignedIn);
    if (generation != m_sessionGeneration) {
        // Signed out or in again while the store was read: what was read is no one's session.
        auto again = validFirebaseIDToken();
        const QString token = co_await again;
        co_return token;
    }
    if (session->expiresAt > m_deps.clock->now().addSecs(refreshMarginSeconds)) {
        publishCurrentUserIfNeeded(session->user());
        co_return session->firebaseIDToken;
    }
    const StoredAuthSession renewed = co_await refreshOnce(*session);
    co_return renewed.firebaseIDToken;
}

// `session` is a reference, which a coroutine does not copy. It is used only before the first
// wait, when runRefresh() takes its own copy.
QCoro::Task<StoredAuthSession> AuthService::refreshOnce(const StoredAuthSession& session) {
    // Single flight: callers that arrive while a refresh runs wait for that one. The refresh is
    // not owned by any caller, so a caller that goes away does not stop or fail it.
    std::shared_ptr<RefreshFlight> flight = m_refresh;
    if (!flight) {
        flight = std::make_shared<RefreshFlight>();
        flight->generation = m_sessionGeneration;
        // Must come before runRefresh(), which starts running at once and clears m_refresh at its
        // end. Set afterwards, a refresh that finished immediately would remain here as if it were
        // still running.
        m_refresh = flight;
        [[maybe_unused]] auto detached = runRefresh(flight, session);
    }
    // Skips the wait when the refresh ended before it was reached, as its signal will not fire
    // again.
    if (!flight->done) co_await qCoro(&flight->signal, &AuthCompletionSignal::fired);
    if (flight->error) std::rethrow_exception(flight->error);
    // A copy: the task promise moves from what it is given, and every waiter needs the session.
    const StoredAuthSession renewed = *flight->session;
    co_return renewed;
}

// Does the refresh for all waiting callers and turns an exception into the flight's `error`, as
// nobody awaits this task. The renewed session is stored before it is published.
QCoro::Task<> AuthService::runRefresh(std::shared_ptr<RefreshFlight> flight, StoredAuthSession session) {
    QPointer<AuthService> self(this);
    std::optional<StoredAuthSession> renewed;
    std::exception_ptr failure;
    try {
        renewed = co_await refreshFirebaseSession(session);
        if (self && flight->generation == m_sessionGeneration) co_await persist(*renewed);
    } catch (...) {
        failure = std::current_exception();
        // `renewed` is already filled when persist() is what failed. Clearing it keeps session and
        // error exclusive, so the callers get the keyring error.
        renewed.reset();
    }
    // Tested again because the generation may have changed during persist(). The test of `self`
    // comes first, since the generation is a member of the service.
    const bool stale = !self || flight->generation != m_sessionGeneration;
    if (stale) {
        // Signed out (or in as someone else) meanwhile: this result belongs to no one.
        renewed.reset();
        failure = std::make_exception_ptr(AuthError(AuthError::Kind::notSignedIn));
    } else if (renewed) {
        publishCurrentUserIfNeeded(renewed->user());
    } else if (isDefinitiveRejection(failure)) {
        co_await removeStoredSession();
        // Removing the record was another wait, so the generation is compared once more before the
        // user is cleared; a new sign-in may have published its own.
        if (self && flight->generation == m_sessionGeneration) publishCurrentUserIfNeeded(std::nullopt);
    }
    // Cleared before the signal fires, so that a caller that asks again on waking starts a new
    // refresh instead of joining this finished one.
    if (self && m_refresh == flight) m_refresh.reset();
    flight->done = true;
    flight->session = std::move(renewed);
    flight->error = failure;
    Q_EMIT flight->signal.fired();
}

#include "AuthService.moc"
