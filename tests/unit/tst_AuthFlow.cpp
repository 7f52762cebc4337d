// The pieces of Google sign-in and the account requests: PKCE values, the authorization URL,
// callback parsing, form encoding, error bodies and every user-facing error text.
#include "Services/Account/AuthError.h"
#include "Services/Account/AuthService.h"
#include "Services/Account/GoogleTokenResponse.h"
#include "Services/Account/StoredAuthSession.h"
#include "System/WebAuthenticationCanceledError.h"
#include "System/WebAuthenticationSession.h"
#include "Utilities/MessageError.h"
#include "Utilities/ReferenceDate.h"
#include "Utilities/TransportError.h"

#include <QJsonDocument>
#include <QTest>

using Kind = AuthError::Kind;
using Fields = QMap<QString, QString>;
Q_DECLARE_METATYPE(AuthError::Kind)

class tst_AuthFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomStringsUseTheUnreservedAlphabet();
    void codeChallengeIsBase64urlSha256();
    void authorizationURLCarriesTheNineItemsInOrder();
    void authorizationCode_data();
    void authorizationCode();
    void errorTexts_data();
    void errorTexts();
    void formEncodedQuery_data();
    void formEncodedQuery();
    void errorBodies_data();
    void errorBodies();
    void formatAuthError();
    void lifetime_data();
    void lifetime();
    void storedSessionJson();
    void googleTokenResponseDecoding();
};

// The alphabet has 26 + 26 + 10 + 4 = 66 characters. With 5000 even draws the chance that a given
// one is missing is (65/66)^5000, about 10^-33, so a missing character points to a wrong range and
// not to bad luck.
void tst_AuthFlow::randomStringsUseTheUnreservedAlphabet() {
    QCOMPARE(AuthService::randomURLSafeString(0), QString());
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~");
    const QString s = AuthService::randomURLSafeString(5000);
    QCOMPARE(s.size(), 5000);
    QSet<QChar> seen;
    for (QChar c : s) {
        QVERIFY2(alphabet.contains(c), qPrintable(QString(c)));
        seen.insert(c);
    }
    QCOMPARE(seen.size(), 66);  // every character can come out, the last ones too
    QVERIFY(AuthService::randomURLSafeString(32) != AuthService::randomURLSafeString(32));
}

void tst_AuthFlow::codeChallengeIsBase64urlSha256() {
    // RFC 7636, appendix B.
    QCOMPARE(AuthService::codeChallenge(QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk")),
             QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    // SHA-256 gives 32 bytes, or 256 bits. At 6 bits a character that makes 43 characters once the
    // single = of padding is dropped. Ordinary base64 would show a + or / in about three of four
    // digests, so 50 random verifiers expose a wrong alphabet.
    for (int i = 0; i < 50; ++i) {
        const QString c = AuthService::codeChallenge(AuthService::randomURLSafeString(64));
        QCOMPARE(c.size(), 43);
        QVERIFY(!c.contains(QLatin1Char('=')) && !c.contains(QLatin1Char('+')) && !c.contains(QLatin1Char('/')));
    }
}

// Compares the whole URL as text, so a change in the order, the escaping or the number of query
// items fails.
void tst_AuthFlow::authorizationURLCarriesTheNineItemsInOrder() {
    AuthService::Configuration config;
    config.clientID = QStringLiteral("123-abc.apps.googleusercontent.com");
    config.reversedClientID = QStringLiteral("com.googleusercontent.apps.123-abc");
    // The base already has a path and ends in a slash. The result must keep google/ and join it to
    // o/oauth2/v2/auth without a second slash.
    config.endpoints.authorization = QUrl(QStringLiteral("http://127.0.0.1:9/google/"));
    AuthService service(config, {});
    // The state and the challenge contain ~ . - and _ on purpose: these must reach the URL
    // unescaped.
    const auto url = service.makeAuthorizationURL(QStringLiteral("st~a.te"), QStringLiteral("chal-lenge_"), service.redirectURI());
    QVERIFY(url);
    QCOMPARE(url->toString(QUrl::FullyEncoded),
             QStringLiteral("http://127.0.0.1:9/google/o/oauth2/v2/auth?client_id=123-abc.apps.googleusercontent.com"
                            "&redirect_uri=com.googleusercontent.apps.123-abc:/oauthredirect&response_type=code"
                            "&scope=openid%20email%20profile&state=st~a.te&code_challenge=chal-lenge_"
                            "&code_challenge_method=S256&include_granted_scopes=true&prompt=select_account"));

    // An empty endpoint yields no URL at all, not one made of a query alone.
    config.endpoints.authorization = QUrl();
    AuthService unreachable(config, {});
    QVERIFY(!unreachable.makeAuthorizationURL(QStringLiteral("s"), QStringLiteral("c"), QStringLiteral("r")));
}

// The rows are parsed against the expected state S. Together they fix the order of the tests: an
// error item is reported before the state is looked at, and the state is tested before the code,
// as the row with no query shows.
void tst_AuthFlow::authorizationCode_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("code");     // expected code, when it succeeds
    QTest::addColumn<int>("error");        // expected AuthError kind, or -1
    QTest::addColumn<QString>("payload");  // the carried text of an OAuth error
    const QString s = QStringLiteral("x:/oauthredirect");
    // %2F becomes / but + stays a plus. Form decoding would turn it into a space and spoil the
    // code.
    QTest::newRow("code decoded") << s + "?state=S&code=4%2F0Ab+c" << "4/0Ab+c" << -1 << "";
    QTest::newRow("scheme and path not examined") << "other://host/p?code=c&state=S" << "c" << -1 << "";
    QTest::newRow("error alone, no state") << s + "?error=access_denied" << "" << int(Kind::oauthCallbackError) << "access_denied";
    QTest::newRow("description wins over error")
        << s + "?error=access_denied&error_description=User%20said%20no" << "" << int(Kind::oauthCallbackError) << "User said no";
    QTest::newRow("error before the state test") << s + "?state=WRONG&code=c&error=e" << "" << int(Kind::oauthCallbackError) << "e";
    QTest::newRow("no query") << s << "" << int(Kind::stateMismatch) << "";
    QTest::newRow("other state") << s + "?state=T&code=c" << "" << int(Kind::stateMismatch) << "";
    QTest::newRow("state differs in case") << s + "?state=s&code=c" << "" << int(Kind::stateMismatch) << "";
    QTest::newRow("state prefix") << s + "?state=SS&code=c" << "" << int(Kind::stateMismatch) << "";
    QTest::newRow("state without value") << s + "?state&code=c" << "" << int(Kind::stateMismatch) << "";
    QTest::newRow("empty code") << s + "?state=S&code=" << "" << int(Kind::missingAuthorizationCode) << "";
    QTest::newRow("code without equals") << s + "?state=S&code" << "" << int(Kind::missingAuthorizationCode) << "";
    QTest::newRow("no code") << s + "?state=S" << "" << int(Kind::missingAuthorizationCode) << "";
    // A repeated item makes the whole callback invalid, even when the first state value matches.
    // The parser doesn't pick one of the two.
    QTest::newRow("repeated state") << s + "?state=S&state=T&code=c" << "" << int(Kind::invalidCallbackURL) << "";
    QTest::newRow("repeated code") << s + "?state=S&code=a&code=b" << "" << int(Kind::invalidCallbackURL) << "";
    // The [ opens an IPv6 host that isn't closed before the query, so the text can't be parsed as
    // a URL.
    QTest::newRow("not a URL") << "http://[::1?state=S&code=c" << "" << int(Kind::invalidCallbackURL) << "";
    QTest::newRow("empty") << "" << "" << int(Kind::invalidCallbackURL) << "";
}

void tst_AuthFlow::authorizationCode() {
    QFETCH(QString, url);
    QFETCH(QString, code);
    QFETCH(int, error);
    QFETCH(QString, payload);
    try {
        const QString got = AuthService::authorizationCode(url, QStringLiteral("S"));
        // authorizationCode() returns the code or throws an AuthError. A row that expects an error
        // fails here if nothing was thrown, because its kind isn't -1.
        QCOMPARE(error, -1);
        QCOMPARE(got, code);
    } catch (const AuthError& e) {
        QCOMPARE(int(e.kind()), error);
        if (e.kind() == Kind::oauthCallbackError) QCOMPARE(e.errorDescription(), payload);
    }
}

// Errors made from a Kind alone have a fixed sentence. oauthCallbackError shows the text it
// carries, keyringWriteFailed puts its reason after a fixed start, and apiError translates the
// codes it knows.
void tst_AuthFlow::errorTexts_data() {
    QTest::addColumn<AuthError>("error");
    QTest::addColumn<QString>("text");
    auto row = [](const char* name, AuthError e, const char* text) { QTest::newRow(name) << e << QString::fromUtf8(text); };
    row("oauthCallbackError", AuthError::oauthCallbackError(QStringLiteral("access_denied")), "access_denied");
    row("invalidAuthorizationURL", AuthError(Kind::invalidAuthorizationURL), "Kestavine couldn't build the Google sign-in URL.");
    row("invalidTokenExchangeURL", AuthError(Kind::invalidTokenExchangeURL),
        "Kestavine couldn't reach Google's token exchange endpoint.");
    row("invalidFirebaseExchangeURL", AuthError(Kind::invalidFirebaseExchangeURL), "Kestavine couldn't reach Firebase sign-in.");
    row("invalidRefreshURL", AuthError(Kind::invalidRefreshURL), "Kestavine couldn't refresh the Firebase session.");
    row("invalidCallbackURL", AuthError(Kind::invalidCallbackURL), "Google sign-in returned an invalid callback URL.");
    row("missingCallbackURL", AuthError(Kind::missingCallbackURL), "Google sign-in completed without returning a callback URL.");
    row("missingAuthorizationCode", AuthError(Kind::missingAuthorizationCode), "Google sign-in didn't return an authorization code.");
    row("stateMismatch", AuthError(Kind::stateMismatch),
        "Kestavine rejected the Google sign-in callback because the request state didn't match.");
    row("failedToStart", AuthError(Kind::failedToStartWebAuthenticationSession), "Kestavine couldn't start the Google sign-in window.");
    row("sessionUnavailable", AuthError(Kind::sessionUnavailable), "Kestavine lost the Google sign-in session before it completed.");
    row("invalidServerResponse", AuthError(Kind::invalidServerResponse), "Kestavine received an invalid server response during sign-in.");
    row("unexpectedResponse", AuthError(Kind::unexpectedResponse), "Kestavine couldn't decode the sign-in response.");
    row("notSignedIn", AuthError(Kind::notSignedIn), "You're not signed in.");
    row("keyringWriteFailed", AuthError::keyringWriteFailed(QStringLiteral("No such secret collection")),
        "Kestavine couldn't save your sign-in in the system keyring: No such secret collection");
    // Passes one text as both arguments of apiError(). A known code is replaced by a sentence;
    // otherwise the text itself comes out, so these rows don't tell which argument it came from.
    auto api = [](const char* code) { return AuthError::apiError(QString::fromUtf8(code), QString::fromUtf8(code)); };
    row("INVALID_IDP_RESPONSE", api("INVALID_IDP_RESPONSE"),
        "Google sign-in returned an expired or invalid credential. Please try again.");
    row("OPERATION_NOT_ALLOWED", api("OPERATION_NOT_ALLOWED"), "Google sign-in isn't enabled for this Firebase project.");
    row("INVALID_REQUEST_URI", api("INVALID_REQUEST_URI"),
        "Firebase rejected the OAuth request URI. Please rebuild Kestavine and try Google sign-in again.");
    row("PROJECT_NUMBER_MISMATCH", api("PROJECT_NUMBER_MISMATCH"), "The Firebase refresh token doesn't match this project's API key.");
    row("TOKEN_EXPIRED", api("TOKEN_EXPIRED"), "Your Kestavine session expired. Please sign in again.");
    row("INVALID_REFRESH_TOKEN", api("INVALID_REFRESH_TOKEN"), "Your Kestavine session expired. Please sign in again.");
    row("INVALID_ID_TOKEN", api("INVALID_ID_TOKEN"), "Your Kestavine session expired. Please sign in again.");
    // The lookup takes the whole text and is case-sensitive. A known code followed by details, or
    // written in lower case as in the next row, isn't translated and is shown as it came.
    row("code with more text", api("INVALID_IDP_RESPONSE : Unable to parse Google id_token"),
        "INVALID_IDP_RESPONSE : Unable to parse Google id_token");
    row("lower-case code", api("token_expired"), "token_expired");
    row("unknown code", api("USER_DISABLED"), "USER_DISABLED");
}

void tst_AuthFlow::errorTexts() {
    QFETCH(AuthError, error);
    QFETCH(QString, text);
    QCOMPARE(error.errorDescription(), text);
}

void tst_AuthFlow::formEncodedQuery_data() {
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("encoded");
    QTest::newRow("empty") << Fields{} << "";
    // Space becomes %20 and not +, and + itself becomes %2B, so a server that reads + as a space
    // still gets the right value. The characters : and / are left alone.
    QTest::newRow("reserved characters")
        << Fields{{"v", "a b+c&d=e?f:g/h"}} << "v=a%20b%2Bc%26d%3De%3Ff:g/h";
    QTest::newRow("utf-8") << Fields{{"n", QString::fromUtf8("é")}} << "n=%C3%A9";
    // code and code_verifier share a prefix. In the joined form = (0x3D) is compared with _
    // (0x5F), so code=c comes first.
    QTest::newRow("sorted after encoding")
        << Fields{{"code_verifier", "v"}, {"grant_type", "g"}, {"code", "c"}} << "code=c&code_verifier=v&grant_type=g";
    QTest::newRow("id token before provider")
        << Fields{{"providerId", "google.com"}, {"id_token", "t"}} << "id_token=t&providerId=google.com";
}

void tst_AuthFlow::formEncodedQuery() {
    QFETCH(Fields, fields);
    QFETCH(QString, encoded);
    QCOMPARE(AuthService::formEncodedQuery(fields), encoded);
}

// A definitive rejection depends on the body and the status together: the error envelope with 400
// gives true, the envelope with 503 gives false, and a 400 without the envelope gives false as
// well.
void tst_AuthFlow::errorBodies_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("definitive");
    QTest::newRow("envelope code") << QByteArray(R"({"error":{"code":400,"message":"TOKEN_EXPIRED","status":"INVALID_ARGUMENT"}})")
                                   << 400 << "Your Kestavine session expired. Please sign in again." << true;
    QTest::newRow("envelope on a 503") << QByteArray(R"({"error":{"message":"UNAVAILABLE"}})") << 503 << "UNAVAILABLE" << false;
    // Here error is a string and not an object with a message, so there is no code to take out and
    // the raw body becomes the text.
    QTest::newRow("oauth error body")
        << QByteArray(R"({"error": "invalid_grant", "error_description": "Bad Request"})") << 400
        << R"({"error": "invalid_grant", "error_description": "Bad Request"})" << false;
    QTest::newRow("plain text") << QByteArray("upstream connect error") << 502 << "upstream connect error" << false;
    // With no readable text there is nothing to show, so a general sentence is used. Bytes that
    // aren't UTF-8, as in the next row, end the same way.
    QTest::newRow("empty 502") << QByteArray() << 502 << "The server returned an unexpected response." << false;
    QTest::newRow("not utf-8") << QByteArray("\xff\xfe\xfd") << 500 << "The server returned an unexpected response." << false;
}

void tst_AuthFlow::errorBodies() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, definitive);
    const AuthError e = AuthService::decodeErrorResponse(body, status);
    QCOMPARE(e.kind(), Kind::apiError);
    QCOMPARE(e.errorDescription(), text);
    QCOMPARE(e.isDefinitiveRejection(), definitive);
}

// formatAuthError() takes an exception_ptr, so one call handles unrelated exception types. A
// carried text is trimmed first, and if nothing is left, as with a space and a newline, a general
// sentence replaces it.
void tst_AuthFlow::formatAuthError() {
    QCOMPARE(AuthService::formatAuthError(std::make_exception_ptr(WebAuthenticationCanceledError())),
             QStringLiteral("Google sign-in was canceled."));
    QCOMPARE(AuthService::formatAuthError(std::make_exception_ptr(AuthError(Kind::stateMismatch))),
             AuthError(Kind::stateMismatch).errorDescription());
    QCOMPARE(AuthService::formatAuthError(std::make_exception_ptr(
                 TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("  Connection refused\n")))),
             QStringLiteral("Connection refused"));
    QCOMPARE(AuthService::formatAuthError(std::make_exception_ptr(MessageError(QStringLiteral(" \n")))),
             QStringLiteral("Kestavine couldn't complete Google sign-in."));
}

// Text that isn't a plain finite number falls back to 3600 seconds. Spaces aren't trimmed, so 120
// with a space on either side gives 3600 and not 120.
void tst_AuthFlow::lifetime_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    QTest::newRow("3600") << "3600" << 3600.0;
    QTest::newRow("120") << "120" << 120.0;
    QTest::newRow("fraction") << "59.5" << 59.5;
    QTest::newRow("not a number") << "soon" << 3600.0;
    QTest::newRow("leading space") << " 120" << 3600.0;
    QTest::newRow("trailing space") << "120 " << 3600.0;
    QTest::newRow("empty") << "" << 3600.0;
    // Number parsers can accept inf and nan, and 1e999 is beyond the largest double, about
    // 1.8e308. A successful parse is therefore not enough: the value must also be finite.
    QTest::newRow("inf") << "inf" << 3600.0;
    QTest::newRow("nan") << "nan" << 3600.0;
    QTest::newRow("overflows to infinity") << "1e999" << 3600.0;
}

void tst_AuthFlow::lifetime() {
    QFETCH(QString, text);
    QFETCH(double, seconds);
    QCOMPARE(AuthService::lifetimeSeconds(text), seconds);
}

void tst_AuthFlow::storedSessionJson() {
    StoredAuthSession s;
    s.uid = QStringLiteral("u1");
    s.firebaseIDToken = QStringLiteral("id");
    s.refreshToken = QStringLiteral("rt");
    // 789,000,123,456 ms after the reference epoch are 789,000,123.456 s, the number expected in
    // the JSON below. A double holds these 12 digits, so the milliseconds survive the round trip.
    s.expiresAt = ReferenceDate::epoch().addMSecs(789'000'123'456);
    const QJsonObject o = s.toJson();
    // Kept in a local because keys() returns a new list on every call, and begin() and end() must
    // come from the same one.
    const QStringList keys = o.keys();
    // The three optional fields are still unset, so their keys are left out and not written as
    // null or empty.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
             (QSet<QString>{"uid", "firebaseIDToken", "refreshToken", "expiresAt"}));
    QCOMPARE(o.value("expiresAt").toDouble(), 789000123.456);
    QCOMPARE(StoredAuthSession::fromJsonBytes(s.toJsonBytes()), std::optional<StoredAuthSession>(s));

    s.email = QStringLiteral("a@b.c");
    s.displayName = QStringLiteral("A");
    s.photoURLString = QStringLiteral("https://example.com/a.png");
    QCOMPARE(StoredAuthSession::fromJsonBytes(s.toJsonBytes()), std::optional<StoredAuthSession>(s));
    QCOMPARE(s.user().photoURL, std::optional<QUrl>(QUrl(QStringLiteral("https://example.com/a.png"))));

    // A required key that is missing makes the whole session unreadable. There is no partly filled
    // result.
    QJsonObject missing = s.toJson();
    missing.remove("refreshToken");
    QVERIFY(!StoredAuthSession::fromJson(missing));
    // email may be absent, but when present it has to be a string. The wrong type rejects the
    // session and isn't treated as absent.
    QJsonObject wrongType = s.toJson();
    wrongType.insert("email", 5);
    QVERIFY(!StoredAuthSession::fromJson(wrongType));
    QVERIFY(!StoredAuthSession::fromJsonBytes("not json"));
}

void tst_AuthFlow::googleTokenResponseDecoding() {
    // object() gives an empty object when the text isn't a JSON object, so a typing mistake in a
    // rejected case below would go unnoticed.
    auto decode = [](const char* json) { return GoogleTokenResponse::fromJson(QJsonDocument::fromJson(json).object()); };
    const auto full = decode(R"({"access_token":"a","expires_in":3599,"id_token":"i","scope":"openid"})");
    QVERIFY(full);
    QCOMPARE(full->idToken, QStringLiteral("i"));
    QCOMPARE(full->expiresIn, std::optional<qint64>(3599));
    // expires_in and scope may be missing, while the next two checks show that access_token and
    // id_token may not.
    QVERIFY(decode(R"({"access_token":"a","id_token":"i"})"));
    QVERIFY(!decode(R"({"id_token":"i"})"));
    QVERIFY(!decode(R"({"access_token":"a"})"));
    // An optional field of the wrong type rejects the response instead of being ignored.
    QVERIFY(!decode(R"({"access_token":"a","id_token":"i","expires_in":"soon"})"));
}

// The tests need no display, so a QCoreApplication is enough. The moc include stays below the
// class, whose declaration the generated code relies on.
QTEST_GUILESS_MAIN(tst_AuthFlow)
#include "tst_AuthFlow.moc"
