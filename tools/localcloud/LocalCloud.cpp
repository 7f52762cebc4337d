/*
 * Sends each module's request through serve(), which either runs the module's handler or applies
 * the waiting fault. A fault is stored by a POST to /_fault and removed by the first request whose
 * path matches; it can replace the answer, delay it or withhold it. The static helpers build the
 * JSON, redirect, error and token values the modules answer with.
 */
#include "LocalCloud.h"

#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QRandomGenerator>
#include <QTimer>

#include <memory>

LocalCloud::LocalCloud(QObject* parent) : QObject(parent) {
    m_server.route(QStringLiteral("/"), [] { return QStringLiteral("Ok"); });
    // Registered straight on the server, not through route(), so a waiting fault cannot catch the
    // request that sets the next one. Being registered in the constructor also puts it ahead of a
    // module's catch-all POST route.
    m_server.route(QStringLiteral("/_fault"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
        const QJsonObject o = QJsonDocument::fromJson(req.body()).object();
        Fault f;
        // Status and body are set only when present, because serve() replaces the handler's answer
        // as soon as either has a value.
        if (o.contains(QStringLiteral("status"))) f.status = o.value(QStringLiteral("status")).toInt();
        if (o.contains(QStringLiteral("body"))) f.body = o.value(QStringLiteral("body")).toString().toUtf8();
        f.delayMs = o.value(QStringLiteral("delayMs")).toInt();
        f.pathPrefix = o.value(QStringLiteral("path")).toString();
        f.hang = o.value(QStringLiteral("hang")).toBool();
        // A new fault replaces one still waiting. An empty object counts too: it is used up by the
        // next request without changing its answer.
        m_fault = f;
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
    });
}

// A path that does not match leaves the fault waiting: one set for "/token" survives a request to
// "/o/oauth2/v2/auth". An empty prefix matches every path.
std::optional<LocalCloud::Fault> LocalCloud::takeFault(const QString& path) {
    if (!m_fault || !path.startsWith(m_fault->pathPrefix)) return std::nullopt;
    return std::exchange(m_fault, std::nullopt);
}

void LocalCloud::serve(const QHttpServerRequest& req, QHttpServerResponder&& responder, const Handler& handler) {
    const auto fault = takeFault(req.url().path());
    if (fault && fault->hang) {
        // Never answered; the server keeps serving everyone else.
        m_parked.push_back(std::make_shared<QHttpServerResponder>(std::move(responder)));
        return;
    }
    std::optional<QHttpServerResponse> answer;
    // The handler is skipped here, so the request changes no module state. {"status": 503} gives a
    // 503 with an empty body, {"body": "x"} a 200 with "x", and {"delayMs": 2000} alone falls
    // through to the handler's own answer, sent late.
    if (fault && (fault->status || fault->body))
        answer.emplace(fault->body.value_or(QByteArray()),
                       static_cast<QHttpServerResponse::StatusCode>(fault->status.value_or(200)));
    else
        answer.emplace(handler(req));
    if (!fault || fault->delayMs <= 0) {
        answer->write(std::move(responder));
        return;
    }
    // A slow answer that does not hold up the server's other requests. The client may have
    // given up meanwhile: the server then deletes its socket, which the responder still names.
    auto pending = std::make_shared<QHttpServerResponder>(std::move(responder));
    auto response = std::make_shared<QHttpServerResponse>(std::move(*answer));
    const QPointer<QTcpSocket> client(pending->socket());
    // With `this` as context, the callback is dropped if the server object is destroyed first.
    QTimer::singleShot(fault->delayMs, this, [pending, response, client] {
        if (client && client->state() == QAbstractSocket::ConnectedState) response->write(std::move(*pending));
    });
}

void LocalCloud::route(const QString& pathPattern, QHttpServerRequest::Methods methods, Handler handler) {
    m_server.route(pathPattern, methods,
                   [this, handler](const QHttpServerRequest& req, QHttpServerResponder&& responder) {
                       serve(req, std::move(responder), handler);
                   });
}

void LocalCloud::routeTree(const QString& prefix, QHttpServerRequest::Methods methods, Handler handler) {
    // A QUrl argument matches the rest of the path, slashes included, where a QString would stop
    // at the next slash.
    m_server.route(prefix + QStringLiteral("<arg>"), methods,
                   [this, handler](const QUrl&, const QHttpServerRequest& req, QHttpServerResponder&& responder) {
                       serve(req, std::move(responder), handler);
                   });
}

QHttpServerResponse LocalCloud::json(const QJsonObject& body, QHttpServerResponse::StatusCode status) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                               status);
}

QHttpServerResponse LocalCloud::redirect(const QString& location) {
    QHttpServerResponse r(QHttpServerResponse::StatusCode::Found);
    r.setHeader(QByteArrayLiteral("Location"), location.toUtf8());
    return r;
}

// The number serves as both the HTTP status and "code"; the "status" text is the same for every
// number.
QHttpServerResponse LocalCloud::identityError(const QString& message, int status) {
    const QJsonObject error{{QStringLiteral("code"), status},
                            {QStringLiteral("message"), message},
                            {QStringLiteral("status"), QStringLiteral("INVALID_ARGUMENT")}};
    return json(QJsonObject{{QStringLiteral("error"), error}}, static_cast<QHttpServerResponse::StatusCode>(status));
}

namespace {
QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
} // namespace

QString LocalCloud::unsignedJwt(const QJsonObject& claims) {
    const QByteArray header = QJsonDocument(QJsonObject{{QStringLiteral("alg"), QStringLiteral("none")},
                                                        {QStringLiteral("typ"), QStringLiteral("JWT")}})
                                  .toJson(QJsonDocument::Compact);
    // The final dot ends an empty signature, so the token still has the three parts jwtClaims()
    // asks for.
    return QString::fromLatin1(base64Url(header) + '.' + base64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + '.');
}

std::optional<QJsonObject> LocalCloud::jwtClaims(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    // split() keeps empty parts, so "header.claims." counts as three. Only the middle one is read.
    if (parts.size() != 3) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    if (!decoded) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject()) return std::nullopt;
    return doc.object();
}

QString LocalCloud::randomToken(int length) {
    static const QLatin1String alphabet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString out;
    // The bound must equal the alphabet's length: 26 + 26 + 10 = 62, giving indexes 0 to 61.
    for (int i = 0; i < length; ++i) out += alphabet[static_cast<qsizetype>(QRandomGenerator::system()->bounded(62))];
    return out;
}
