/*
 * Makes Google-style ID tokens for tests and manages accounts of the authentication emulator over
 * plain HTTP. The account helpers build their URL with emulatorBase() and go through request(),
 * which turns a local event loop until the reply has finished, so the calling test reads as
 * straight-line code. tokenOrError() folds a coroutine's two outcomes into one string that a test
 * can compare.
 */
#include "support/AuthTestSupport.h"

#include "Protocols/IDTokenProvider.h"
#include "Utilities/KestavineError.h"
#include "support/AwaitTask.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace AuthTestSupport {
QString unsignedGoogleIDToken(const QString& subject, const QString& email, const QString& name) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QJsonObject claims{{"iss", "https://accounts.google.com"}, {"aud", "123-abc.apps.googleusercontent.com"},
                             {"sub", subject}, {"email", email}, {"email_verified", true}, {"name", name},
                             {"picture", "https://example.com/photo.png"}, {"iat", now}, {"exp", now + 3600}};
    // JWT segments use the URL-safe base64 alphabet without "=" padding; plain base64 could put
    // "+", "/" or "=" into the token.
    auto b64 = [](const QByteArray& b) { return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals); };
    // The closing dot leaves the third segment, the signature, empty: header.payload. still has
    // the three parts of a JWT.
    return QString::fromLatin1(b64(R"({"alg":"none","typ":"JWT"})") + '.' +
                               b64(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
}

QUrl emulatorBase(const QString& prefix) {
    return QUrl(QStringLiteral("http://") + TestSupport::emulatorHost(QStringLiteral("auth")) + prefix);
}

int request(const QByteArray& method, const QUrl& url, const QByteArray& body, QByteArray* answer,
            const QList<std::pair<QByteArray, QByteArray>>& headers) {
    QNetworkAccessManager nam;
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // Redirects are not followed, so the caller gets the 3xx status itself.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [k, v] : headers) req.setRawHeader(k, v);
    QNetworkReply* reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // The body is read after finished(), when it has arrived as a whole. The reply is a child of
    // the local manager, so body and status must be taken before the return.
    if (answer) *answer = reply->readAll();
    // Without an HTTP response the attribute is an invalid QVariant, which toInt() turns into 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

QString tokenOrError(IDTokenProvider& provider) {
    // Only KestavineError becomes text; another exception type passes through to the test.
    try {
        return TestSupport::await(provider.validFirebaseIDToken());
    } catch (const KestavineError& e) {
        return QStringLiteral("error: ") + e.errorDescription();
    }
}

void resetAuthEmulator() {
    request("DELETE", emulatorBase(QStringLiteral("/emulator/v1/projects/demo-test/accounts")));
}

bool disableEmulatorUser(const QString& localID) {
    const QByteArray body = QJsonDocument(QJsonObject{{"localId", localID}, {"disableUser", true}}).toJson();
    // Changing an account by its localId is an administrator's request, and the emulator takes the
    // bearer "owner" as its administrator.
    return request("POST", emulatorBase(QStringLiteral("/identitytoolkit.googleapis.com/v1/projects/demo-test/accounts:update")),
                   body, nullptr, {{"Authorization", "Bearer owner"}}) == 200;
}
} // namespace AuthTestSupport
