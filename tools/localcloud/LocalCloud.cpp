#include "LocalCloud.h"

#include <QJsonDocument>
#include <QThread>

LocalCloud::LocalCloud(QObject* parent) : QObject(parent) {
    m_server.route(QStringLiteral("/"), [] { return QStringLiteral("Ok"); });
    m_server.route(QStringLiteral("/_fault"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest& req) {
        const QJsonObject o = QJsonDocument::fromJson(req.body()).object();
        Fault f;
        if (o.contains(QStringLiteral("status"))) f.status = o.value(QStringLiteral("status")).toInt();
        if (o.contains(QStringLiteral("body"))) f.body = o.value(QStringLiteral("body")).toString().toUtf8();
        f.delayMs = o.value(QStringLiteral("delayMs")).toInt();
        f.pathPrefix = o.value(QStringLiteral("path")).toString();
        f.hang = o.value(QStringLiteral("hang")).toBool();
        m_fault = f;
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
    });
}

std::optional<LocalCloud::Fault> LocalCloud::takeFault(const QString& path) {
    if (!m_fault || !path.startsWith(m_fault->pathPrefix)) return std::nullopt;
    return std::exchange(m_fault, std::nullopt);
}

void LocalCloud::routeTree(const QString& prefix, QHttpServerRequest::Methods methods, Handler handler) {
    m_server.route(prefix + QStringLiteral("<arg>"), methods, [this, handler](const QUrl&, const QHttpServerRequest& req) {
        return respond(req, handler);
    });
}

QHttpServerResponse LocalCloud::respond(const QHttpServerRequest& req, const Handler& handler) {
    if (auto fault = takeFault(req.url().path())) {
        // A delay blocks this test server only, which is what a slow peer looks like.
        if (fault->hang) QThread::sleep(3600);
        if (fault->delayMs > 0) QThread::msleep(static_cast<unsigned long>(fault->delayMs));
        if (fault->status || fault->body) {
            QHttpServerResponse r(fault->body.value_or(QByteArray()),
                                  static_cast<QHttpServerResponse::StatusCode>(fault->status.value_or(200)));
            return r;
        }
    }
    return handler(req);
}

void LocalCloud::route(const QString& pathPattern, QHttpServerRequest::Methods methods, Handler handler) {
    m_server.route(pathPattern, methods, [this, handler](const QHttpServerRequest& req) {
        return respond(req, handler);
    });
}

QHttpServerResponse LocalCloud::json(const QJsonObject& body, QHttpServerResponse::StatusCode status) {
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                               status);
}
